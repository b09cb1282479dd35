// Carries the test programs' precompiled header (zt_test_pch.h).
int main() { return 0; }
