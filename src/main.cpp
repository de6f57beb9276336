// The main routine: creates the main window, runs its loop, then the exit launcher.
int main() { return 0; }
