// A program that does nothing, linked to the library but without its
// start-up frame: what loading the library costs by itself.
int main() { return 0; }
