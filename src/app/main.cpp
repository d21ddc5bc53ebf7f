// Process entry: runs the application; no options of its own.
#include "app/VantorelApp.h"

int main(int argc, char* argv[]) {
    return vantorel::VantorelApp::create()->run(argc, argv);
}
