#include "platform/qt_services.h"

#include <QApplication>
#include <QDate>
#include <QLocale>

void QtBeep::beep() {
    QApplication::beep();
}

std::string SystemLocale::decimalSeparator() const {
    return QLocale::system().decimalPoint().toStdString();
}

std::string SystemLocale::todayShortDate() const {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string SystemLocale::name() const {
    return QLocale::system().name().toStdString();
}
