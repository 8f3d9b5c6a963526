/*lint -e123 */ char *s = "a\x41\101??=\q";
// line
/* NOTREACHED */ L"w" 1.5e3f 07 0b11 12LL
