#pragma once
// The workstation's application object: what still gets through a handler's guard (see
// RunGuarded in ControlHead) is caught here and shown through the general error display.
#include "ControlHead.h"

#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
