namespace geo { class Shape { public: explicit Shape(int i) : id_(i), v{1} {} virtual ~Shape() {}
  virtual int area() const = 0; int id() const { return id_ + later; } Shape& operator=(const Shape&);
  operator bool() const { return id_; } static int made; friend int peek(Shape& s) { return s.id_; }
 private: int id_; int v; int later; struct In { enum E { A, B = 3 }; int q; } in; int Shape::* pm; };
int Shape::made = 0; }
using namespace geo; using geo::Shape;
template <class T, int N = (2 > 1)> struct Box { T v[N]; };
struct Sq : public Shape { Sq() : Shape(1) {} int area() const override { return 4; } };
extern "C" { int cfun(int); typedef int T; }
int use(Shape& s, Shape* p) { int (Shape::*f)() const = &Shape::id; Shape* q = new Sq();
  try { throw 1; } catch (const int& e) { delete q; } catch (...) {}
  return (s.*f)() + (p->*f)() + static_cast<int>(true) + int(2.5) + ::cfun(1) + Shape::made; }
