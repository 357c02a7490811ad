// The program's icon and string table.
#pragma once

#include <QIcon>
#include <QString>

namespace tarvelin::resources {

QIcon programIcon();

// String 101: the About item of the window menu, and its command code.
QString aboutMenuText();
inline constexpr unsigned aboutCommand = 0x0010;

QString aboutCaption();
QString aboutVersionText();
QString aboutSecondLine();

}  // namespace tarvelin::resources
