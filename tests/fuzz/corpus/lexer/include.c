#include x
int main(void) { return M + 0x1fUL; }
