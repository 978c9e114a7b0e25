/*
 * Backs the beep and locale services with Qt. The beep goes to QApplication, and each locale query
 * reads QLocale::system() anew, so nothing is kept between calls.
 */
#include "platform/qt_services.h"

#include <QApplication>
#include <QLocale>

#include "platform/short_date.h"

void QtBeep::beep() {
    QApplication::beep();
}

std::string SystemLocale::decimalSeparator() const {
    return QLocale::system().decimalPoint().toStdString();
}

std::string SystemLocale::todayShortDate() const {
    return shortDateText(today());
}

std::string SystemLocale::name() const {
    return QLocale::system().name().toStdString();
}
