// The desktop entry name, handed to Qt, which tells the compositor.
#include "platform/pm/desktop.h"

#include <QGuiApplication>
#include <QString>

void setDesktopEntryName(const char *name)
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(name));
}
