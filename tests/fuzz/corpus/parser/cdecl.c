Afar int a; int * far q; void (far *fp)(void); int near, far2;
typedef int T;
int f(a, b) int a; { T (T); T = a + b; return T; }
int outer(int n) { int inner(int x) { return x * n; } auto int later(int); int later(int y) { return y; } return inner(later(n)); }
enum e { A, B = 5, C }; enum g { A = 1 };
struct d : e { int y = 1; static int s; union { int u; }; struct t z; char tail[]; };
typedef int bad = 3; void g(int p = 2);
int x; typedef int x;
