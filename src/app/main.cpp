/*
 * Runs the application object, whose result becomes the process's exit code.
 */
#include "app/keyvane_app.h"

int main(int argc, char** argv) {
    keyvane::CKeyvaneApp app(argc, argv);
    return app.run();
}
