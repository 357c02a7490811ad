#include "gui/main_window/about_form.h"

#include <QGridLayout>
#include <QLabel>

#include "gui/resources/resources.h"

namespace tarvelin {

AboutForm::AboutForm(QWidget* parent) : CardForm(resources::aboutCaption(), parent) {
    auto* icon = new QLabel(this);
    icon->setPixmap(resources::programIcon().pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Tarvelin"));
    auto* version = new QLabel(resources::aboutVersionText(), this);
    auto* secondLine = new QLabel(resources::aboutSecondLine(), this);
    currentGrid()->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    currentGrid()->addWidget(version, 0, 1);
    currentGrid()->addWidget(secondLine, 1, 1);
    addButton(QStringLiteral("确定"), ButtonRole::Confirm);
}

}  // namespace tarvelin
