#include "gui/resources/resources.h"

#include <QDir>

// The resources live in a static library: nothing would pull them in.
static void registerResources() {
    Q_INIT_RESOURCE(tarvelin_icons);
}

namespace tarvelin::resources {

QIcon programIcon() {
    static const bool registered = (registerResources(), true);
    (void)registered;
    // The window icon's sizes drawn from the program's SVG icon, one folder
    // each ("16x16"): 16 and 32 px, the small and the large window icon.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        icon.addFile(sizes.filePath(size + QStringLiteral("/tarvelin.png")));
    }
    return icon;
}

QString aboutMenuText() {
    return QStringLiteral("关于 Tarvelin(&A)...");
}

QString checkMenuText() {
    return QStringLiteral("Chec&k tape5");
}

// As the user sees it, without an accelerator of its own.
QString deckLinesMenuText() {
    return QStringLiteral("Show deck lines");
}

QString checkLinkText() {
    return QStringLiteral("Check tape5");
}

QString openMenuText() {
    return QStringLiteral("&Open deck...");
}

QString modtranSettingsMenuText() {
    return QStringLiteral("Modtran settings...");
}

QString modtranSettingsCaption() {
    return QStringLiteral("Modtran");
}

QString runModtranMenuText() {
    return QStringLiteral("Run Modtran");
}

QString runModtranButtonText() {
    return QStringLiteral("Run Modtran");
}

QString resultsMenuText() {
    return QStringLiteral("Open r&esults...");
}

QString aboutCaption() {
    return QStringLiteral("关于 Tarvelin");
}

QString aboutVersionText() {
    return QStringLiteral("Tarvelin %1 版").arg(QStringLiteral(TARVELIN_VERSION));
}

QString aboutSecondLine() {
    return QStringLiteral("Modtran 4 输入卡片 (tape5) 编写助手");
}

}  // namespace tarvelin::resources
