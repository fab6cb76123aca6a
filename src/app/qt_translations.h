#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the language chosen for
// Keyvane, from the translations the system's Qt ships.
namespace keyvane {

// Language index 0 (English) uses Qt's built-in texts; 1 (Polish) loads Qt's Polish
// translation. Whether Qt's texts are now in that language (false when the translation is not
// installed: Qt's English texts stay).
bool UseQtTranslations(int languageIndex);

}  // namespace keyvane
