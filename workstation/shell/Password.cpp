#include "Password.h"

#include "Application.h"
#include "ConPool.h"
#include "DataTool.h"
#include "FbClient.h"
#include "Gbk.h"
#include "GlobalHead.h"
#include "LabeledEdit.h"
#include "StarMask.h"
#include "Passwords.h"
#include "Product.h"
#include "Session.h"

#include <QLabel>

namespace {

TLabeledEdit* Masked(QWidget* parent, int y)
{
    auto* e = new TLabeledEdit(parent);
    e->SetBounds(100, y, 130, 22);
    MaskWithStars(e);
    return e;
}

QLabel* Caption(const QString& text, QWidget* parent, int y)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(14, y, 84, 22);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}   // namespace

TfrmPassword::TfrmPassword(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改密码"));
    setFont(SongFont(14));
    setFixedSize(247, 147);

    dtbPassWord = new TDataToolBar(this);
    dtbPassWord->SetOptions(OptionBit(opSave) | OptionBit(opClose));
    dtbPassWord->SetEnableds(OptionBit(opSave) | OptionBit(opClose));
    lbl1 = Caption(QStringLiteral("旧口令："), this, 52);
    edtOle = Masked(this, 52);
    lbl2 = Caption(QStringLiteral("新口令："), this, 82);
    edtNew = Masked(this, 82);
    lbl3 = Caption(QStringLiteral("验证口令："), this, 112);
    edtConfirm = Masked(this, 112);
    NameAfterLabel(lbl1, edtOle);
    NameAfterLabel(lbl2, edtNew);
    NameAfterLabel(lbl3, edtConfirm);
    setTabOrder(edtOle, edtNew);
    setTabOrder(edtNew, edtConfirm);

    connect(dtbPassWord, &TDataToolBar::OnClick, this, Guarded(this, &TfrmPassword::dtbPassWordClick));
}

void TfrmPassword::SetForced(const QString& oldPassword)
{
    setWindowTitle(QStringLiteral("设置新密码"));
    edtOle->setText(oldPassword);
    edtOle->setEnabled(false);
    edtNew->setFocus();
}

void TfrmPassword::dtbPassWordClick()
{
    if (dtbPassWord->Option() != opSave)
        return;
    if (!Save())
        // Refused: the operator corrects the fields and saves again, without reopening.
        dtbPassWord->SetEnableds(dtbPassWord->Enableds() | OptionBit(opSave));
}

bool TfrmPassword::Save()
{
    // Compared exactly: the stored digest is that of the new text, so a confirmation that
    // differs in letter case would let a typo become the password.
    if (edtNew->text() != edtConfirm->text()) {
        ShowMsg(QStringLiteral("两次输入的新密码不一致!"), Texts::CaptionInfo, TMsgIcon::Information);
        return false;
    }
    // Refused rather than digested as "?": see the login.
    for (TLabeledEdit* e : {edtOle, edtNew}) {
        if (!Gbk::Fits(e->text())) {
            ShowMsg(Texts::PasswordNotGbk, Texts::CaptionWarning, TMsgIcon::Warning);
            e->setFocus();
            return false;
        }
    }
    // The default password is the one everybody knows.
    if (edtNew->text() == DefaultPassword) {
        ShowMsg(QStringLiteral("新密码不能是初始密码 123456。"), Texts::CaptionWarning, TMsgIcon::Warning);
        edtNew->setFocus();
        return false;
    }
    // The database checks the old password; a database error goes to the general error display.
    if (!ChangeOwnPassword(*Pool, Symbol.User.UserName, edtOle->text(), edtNew->text())) {
        ShowMsg(Texts::WrongPassword, Texts::CaptionWarning, TMsgIcon::Warning);
        return false;
    }
    ShowMsg(QStringLiteral("密码修改成功！"), Texts::CaptionInfo, TMsgIcon::Information);
    accept();
    return true;
}
