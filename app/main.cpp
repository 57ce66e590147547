// The word processor's entry point. The main window is not built yet: for now the program
// starts the engine's platform layer, reports that the window is missing and exits.
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::fprintf(stderr, "The main window is not built yet; the document engine is in progress.\n");
    return 0;
}
