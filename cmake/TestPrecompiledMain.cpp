// The program that owns the test programs' precompiled gtest and gmock headers; it is never run.
int main() { return 0; }
