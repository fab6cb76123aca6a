#include "app/program_icons.h"

#include <QString>

#include "platform/paths.h"

namespace keyvane {

QIcon ProgramIcon(int number) {
    const auto path = DataFolder() / "Icons" / ("icon" + std::to_string(number) + ".png");
    return QIcon(QString::fromStdString(path.string()));
}

}  // namespace keyvane
