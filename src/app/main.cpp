#include "app/command_line.h"
#include "app/keyvane_app.h"

int main(int argc, char** argv) {
    if (const auto informed = keyvane::AnswerInformationOption(argc, argv)) return *informed;
    keyvane::CKeyvaneApp app(argc, argv);
    return app.run();
}
