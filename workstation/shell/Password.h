#pragma once
// The operator changes their own password.
#include <QDialog>

class QLabel;
class TDataToolBar;
class TLabeledEdit;

class TfrmPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    TDataToolBar* dtbPassWord;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    TLabeledEdit* edtOle;
    TLabeledEdit* edtNew;
    TLabeledEdit* edtConfirm;

    void dtbPassWordClick();
    // Right after a login with a given default password: the old one is that, filled in, and
    // the window is titled so.
    void SetForced(const QString& oldPassword);

private:
    bool Save();
};
