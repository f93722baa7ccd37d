#pragma once

class QCoreApplication;

// Qt's own texts in Japanese: the open dialog's labels and the standard buttons ("開く",
// "キャンセル"), like every other text of the program. Installs Qt's Japanese translations
// (qtbase_ja) into the application whatever the system's language; false when they are not
// installed, and Qt's texts then stay as Qt wrote them.
bool InstallQtTranslations(QCoreApplication &app);
