// An empty C++ program: the resident memory every process starts with.
int main() { return 0; }
