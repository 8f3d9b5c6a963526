class A { public: int x; A() : x(0) {} int get() const { return x; } };
namespace n { int v; }
int main() { A a; bool b = true; return a.get() + n::v + b; }
