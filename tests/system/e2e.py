"""The scenario of the end-to-end test, run by e2e.sh once both programs are up."""
import os
import pyatspi
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import (Failure, application, button, click, field, find, find_all, gone, set_text, text_of, wait,  # noqa: E402
                   window)

APP = "Tarnwell"
PLATE = "京E2E01"
OWNER = "李雷"
SUPPLIER = "恒通汽配"
FILTER = "机油滤清器"
PADS = "前刹车片"
BOX = "盒"   # a unit the workshop adds to its dictionary


def isql(sql):
    # SYSDBA's password from the installation's file (as scripts/account reads it), never on
    # the command line.
    with open(os.environ.get("TARNWELL_SYSDBA_FILE", "/etc/tarnwell/sysdba.password")) as f:
        password = f.readline().rstrip("\r\n")
    env = dict(os.environ, ISC_USER="SYSDBA", ISC_PASSWORD=password)
    out = subprocess.run(["isql-fb", "-q", "-ch", "UTF8", "127.0.0.1:" + os.environ["E2E_DB"]],
                         input=sql, capture_output=True, text=True, env=env)
    return out.stdout + out.stderr


def shot(name):
    """With E2E_SHOTS set to a folder, the screen as the user sees it at this step."""
    folder = os.environ.get("E2E_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def dismiss(caption, expected_text):
    box = window(APP, caption)
    labels = [l.name for l in find_all(box, role="label")]
    if expected_text not in labels:
        raise Failure("%s says %r, not %r" % (caption, labels, expected_text))
    click(button(box, "OK"))
    gone(APP, caption)


def log_in(name="管理员"):
    login = window(APP, "用户登录", seconds=30)
    set_text(field(login, "登录用户"), name)
    set_text(field(login, "登录密码"), "000000")
    click(button(login, "登录"))
    dismiss("警告", "密码错误！")
    login = window(APP, "用户登录", seconds=2)
    set_text(field(login, "登录密码"), "123456")   # a new employee's first password
    click(button(login, "登录"))
    if name == "管理员":
        # Told at every login while the default password is his.
        dismiss("警告", "管理员仍在使用初始密码 123456，任何人都能以管理员身份登录。请在 系统 → 修改密码 中修改。")
    else:
        # Given the default password, he chooses his own before he works.
        dismiss("提示", "您使用的是管理员给的初始密码，请先设置自己的密码。")
        dialog = window(APP, "设置新密码", seconds=10)
        set_text(field(dialog, "新口令"), "e2e-own-1")
        set_text(field(dialog, "验证口令"), "e2e-own-1")
        click(button(dialog, "保存"))
        dismiss("提示", "密码修改成功！")
    return window(APP, "汽修管理系统", seconds=30, role="frame")


def menu(main, caption, key):
    """A command of the main menu: Qt keeps the opened menu out of the accessibility tree, so
    its item is chosen by its mnemonic."""
    click(wait("the menu " + caption, lambda: find(main, name=caption, showing=True)))
    subprocess.run(["xdotool", "key", key], check=True)


def node(main, caption):
    click(wait("the node " + caption, lambda: find(find(main, role="tree"), role="table cell", name=caption)))


def show_list(main, root, caption):
    node(main, caption)
    wait("the list " + caption, lambda: find(main, role="label", name="业务导航：%s->%s" % (root, caption)))


def pick(dialog, caption, name):
    """Chooses name in a lookup field's list: its button is the field's right end."""
    lookup = wait("the field " + caption, lambda: find(dialog, name=caption, showing=True))
    e = lookup.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width - e.height // 2), str(e.y + e.height // 2),
                    "click", "1"], check=True)
    try:
        cell = wait(name + " in the list", lambda: find(dialog, role="table cell", name=name, showing=True), 5)
    except Failure:
        # Below what the list shows: the newest entries are last, as a user finds them.
        subprocess.run(["xdotool", "key", "ctrl+End"], check=True)
        cell = wait(name + " in the list", lambda: find(dialog, role="table cell", name=name, showing=True))
    click(cell, double=True)
    wait("the chosen " + caption, lambda: lookup.description == name)


def choose_part(dialog, typed, name):
    """Types into the search and double-clicks the part in what it found."""
    set_text(field(dialog, "查询商品"), typed)
    found = wait("the search results", lambda: find(dialog, role="table", name="查询结果", showing=True))
    click(wait("the part " + name, lambda: find(found, role="table cell", name=name, showing=True)), double=True)


def add_line(dialog, listname, name, values):
    for caption, text in values:
        set_text(field(dialog, caption), text)
    click(button(dialog, "加入"))
    lines = wait("the list " + listname, lambda: find(dialog, role="table", name=listname))
    wait(name + " in " + listname, lambda: find(lines, role="table cell", name=name))


def stock_in(main):
    node(main, "配件入库")
    storage = window(APP, "配件入库", role="dialog")
    pick(storage, "供应商", SUPPLIER)
    choose_part(storage, "滤清", FILTER)
    add_line(storage, "入库清单", FILTER, (("进货数量", "5"), ("进货价", "20"), ("参考售价", "35")))
    choose_part(storage, "刹车", PADS)
    add_line(storage, "入库清单", PADS, (("进货数量", "4"), ("进货价", "120"), ("参考售价", "180")))
    shot("storage")
    click(button(storage, "保存"))
    gone(APP, "配件入库")


def counter_sale(main):
    node(main, "配件销售")
    sales = window(APP, "配件销售", role="dialog")
    choose_part(sales, "机油", FILTER)
    add_line(sales, "配件清单", FILTER, (("销售数量", "2"),))   # at the reference price
    shot("sales")
    click(button(sales, "保存"))
    # The payment: the whole amount in cash, as offered.
    pay = window(APP, "收款", role="dialog")
    click(button(pay, "确定"))
    gone(APP, "收款")
    ask = window(APP, "询问")   # 销售单已保存，单号：N。打印销售单？
    click(button(ask, "No"))
    gone(APP, "配件销售")


def checkout(main):
    show_list(main, "维修业务", "送修登记")
    cell = wait("the order in the list", lambda: find(main, role="table cell", name=PLATE, showing=True))
    click(cell)
    e = cell.queryComponent().getExtents(0)
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2), "click", "3"],
                   check=True)
    # Qt keeps pop-up menus out of the accessibility tree: its first item, 维修结账, by the keyboard.
    subprocess.run(["xdotool", "key", "Down", "Return"], check=True)
    pay = window(APP, "结账", role="dialog")
    choose_part(pay, "刹车", PADS)
    add_line(pay, "配件清单", PADS, (("销售数量", "1"),))
    # The labour on its own tab: 180 of parts and 1320 of labour, paid whole in cash as offered.
    click(wait("the tab 工时", lambda: find(pay, role="page tab", name="工时", showing=True)))
    add_line(pay, "工时清单", "更换刹车片", (("项目", "更换刹车片"), ("金额", "1320")))
    shot("payment")
    click(button(pay, "保存"))
    ask = window(APP, "询问")   # 打印结算单？
    click(button(ask, "No"))
    gone(APP, "结账")


def check_books(main):
    """The three lists show what was done, and the database agrees."""
    show_list(main, "配件业务", "销售明细")
    wait("the counter sale's total", lambda: find(main, role="table cell", name="70.00"))
    wait("the checkout's parts total", lambda: find(main, role="table cell", name="180.00"))
    show_list(main, "配件业务", "进货明细")
    wait("the stock-in bill's total", lambda: find(main, role="table cell", name="580.00"))
    show_list(main, "库存管理", "库存盘点")
    for name in (FILTER, PADS):
        wait(name + " in stock", lambda: find(main, role="table cell", name=name))
    # The export says what the list says: both lots, 3 left of each.
    lines = export_list(main, "stock.xls")
    for name in (FILTER, PADS):
        if not any(line.split("\t")[2:3] == [name] and line.split("\t")[-1] == "3" for line in lines):
            raise Failure("the export lacks %s with 3 in stock: %r" % (name, lines))
    rows = isql("SELECT 'PAID=' || PAID || ' IS_PAY=' || IS_PAY FROM TB_REPAIR WHERE CAR_NO = '%s';\n"
                "SELECT 'BILLS=' || COUNT(DISTINCT BILL_NO) || ' LINES=' || COUNT(*) FROM TB_SALES;\n"
                "SELECT 'LOT ' || C.COMMODITY_NAME || '=' || K.STOCK_COUNT FROM TB_STOCK K "
                "JOIN TB_COMMODITY C ON C.ID = K.COMMODITY_ID;\n" % PLATE)
    for want in ("PAID=1500.00 IS_PAY=1", "BILLS=2 LINES=2", "LOT %s=3" % FILTER, "LOT %s=3" % PADS):
        if want not in rows:
            raise Failure("the database lacks %r: %s" % (want, rows))


def close_dialog(dialog, caption):
    """关闭 on the toolbar; should it ask about unsaved changes, the answer is yes."""
    click(button(dialog, "关闭"))
    try:
        ask = window(APP, "询问", seconds=1.5)
        click(button(ask, "Yes"))
    except Failure:
        pass
    gone(APP, caption)


def new_supplier(main):
    show_list(main, "基础数据", "供应商")
    click(button(main, "新增"))
    supplier = window(APP, "供应商", role="dialog")
    set_text(field(supplier, "单位名称"), SUPPLIER)
    set_text(field(supplier, "联系人"), "王经理")
    set_text(field(supplier, "联系电话"), "010-66668888")
    click(button(supplier, "保存"))
    gone(APP, "供应商")
    click(button(main, "刷新"))
    wait("the supplier in the list", lambda: find(main, role="table cell", name=SUPPLIER, showing=True))


def new_unit(main):
    node(main, "数据字典")
    dic = window(APP, "数据字典", role="dialog")
    click(wait("the dictionary 单位", lambda: find(find(dic, role="tree"), name="单位")))
    wait("the units", lambda: find(dic, role="table cell", name="个"))
    click(button(dic, "新增"))
    update = window(APP, "数据更新", role="dialog")
    set_text(field(update, "内容"), BOX)
    click(button(update, "保存"))
    gone(APP, "数据更新")
    wait("the new unit marked", lambda: find(dic, role="table cell", name="新增"))
    click(button(dic, "保存"))
    wait("the new unit saved", lambda: find(dic, role="table cell", name="成功"))
    close_dialog(dic, "数据字典")


def new_part(main, name, unit, standard=None):
    click(button(main, "新增"))
    part = window(APP, "商品信息", role="dialog")
    set_text(field(part, "商品名"), name)
    pick(part, "单位", unit)
    if standard:
        pick(part, "规格", standard)
    click(button(part, "保存"))
    gone(APP, "商品信息")


def master_data(main):
    """What a new workshop types first: a supplier, a unit of its own and two parts."""
    new_supplier(main)
    new_unit(main)
    show_list(main, "基础数据", "商品字典")
    new_part(main, FILTER, BOX)
    new_part(main, PADS, "套", "通用")
    click(button(main, "刷新"))
    for name in (FILTER, PADS):
        wait(name + " in the list", lambda: find(main, role="table cell", name=name, showing=True))
    rows = isql("SELECT 'PART ' || COMMODITY_NAME || '=' || UNIT_NAME || '/' || STANDARD_NAME FROM V_COMMODITY;\n"
                "SELECT 'SUPPLIER ' || SUPPLIER_NAME || '=' || CONTACTOR FROM TB_SUPPLIER;\n")
    for want in ("PART %s=%s/标准" % (FILTER, BOX), "PART %s=套/通用" % PADS, "SUPPLIER %s=王经理" % SUPPLIER):
        if want not in rows:
            raise Failure("the database lacks %r: %s" % (want, rows))


CLERK = "小赵"
# Rows of the permission grid (in the order of the functions) and the grants the clerk gets:
# columns 3 浏览, 4 新增 (a stock-in bill and a sale are saved with 新增).
CLERK_GRANTS = ((1, 3), (7, 3), (7, 4), (9, 3), (9, 4), (10, 3), (10, 4), (11, 3), (12, 3), (13, 3))


def new_employee(main):
    show_list(main, "基础数据", "人事档案")
    click(button(main, "新增"))
    person = window(APP, "人事档案", role="dialog")
    set_text(field(person, "姓名"), CLERK)
    set_text(field(person, "联系电话"), "13600000001")
    click(button(person, "保存"))
    gone(APP, "人事档案")


def grant_rights(main):
    """The administrator gives the clerk what a day at the counter needs."""
    menu(main, "系统(F)", "r")
    rights = window(APP, "权限管理", role="dialog")
    click(wait("the clerk in the tree", lambda: find(find(rights, role="tree"), name=CLERK, showing=True)))
    grid = wait("the permission grid", lambda: find(rights, role="table", name="权限"))
    wait("the clerk's rows", lambda: find(grid, role="table cell", name="库存盘点"))
    table = grid.queryTable()
    for row, col in CLERK_GRANTS:
        cell = table.getAccessibleAt(row, col)
        if not cell.getState().contains(pyatspi.STATE_SHOWING):
            click(table.getAccessibleAt(row - 1, 2))
            subprocess.run(["xdotool", "key", "Down"], check=True)
            cell = wait("row %d shown" % row,
                        lambda: table.getAccessibleAt(row, col) if table.getAccessibleAt(row, col).getState().contains(
                            pyatspi.STATE_SHOWING) else None)
        click(cell, double=True)
        wait("the grant at %d,%d" % (row, col),
             lambda: table.getAccessibleAt(row, col).getState().contains(pyatspi.STATE_CHECKED))
    shot("rights")
    click(button(rights, "保存"))
    dismiss("提示", "操作成功！")
    close_dialog(rights, "权限管理")
    rows = isql("SELECT 'GRANTS=' || SUM(R.IS_READ) || '/' || SUM(R.IS_APPEND) || '/' || COUNT(*) FROM TB_RIGHT R "
                "JOIN TB_EMPLOYEE E ON E.ID = R.USER_ID WHERE E.EMPLOYEE_NAME = '%s';\n" % CLERK)
    if "GRANTS=7/3/22" not in rows:
        raise Failure("the clerk's grants are: " + rows)


def restart_as_clerk(main):
    """The administrator leaves; the clerk starts the workstation and logs in."""
    menu(main, "系统(F)", "e")
    ask = window(APP, "询问")
    click(button(ask, "Yes"))
    gone(APP, "汽修管理系统")
    folder = os.environ["E2E_WS"]
    second = subprocess.Popen(["./Wrenfield"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "..", "wpid"), "w") as f:
        f.write(str(second.pid))
    return log_in(CLERK)


def export_list(main, name):
    """导出 of the list shown, into a file typed in the file dialog; its lines, read back."""
    click(button(main, "导出"))

    def dialog():
        app = application(APP)
        for i in range(app.childCount if app else 0):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() == "dialog" and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        return None
    files = wait("the file dialog", dialog)
    path = os.path.join(os.environ["E2E_WS"], name)
    edit = field(files, "File name:")
    set_text(edit, path)
    click(edit)
    subprocess.run(["xdotool", "key", "End", "Return"], check=True)
    dismiss("提示", "操作成功！")
    with open(path, "rb") as f:
        return f.read().decode("gbk").split("\r\n")


def audit():
    """Every part: what came in is what went out plus what is in stock; no lot below zero."""
    rows = isql("SELECT 'BAD ' || P.ID FROM TB_COMMODITY P WHERE "
                "(SELECT COALESCE(SUM(IN_COUNT), 0) FROM TB_STORAGE G WHERE G.COMMODITY_ID = P.ID) <> "
                "(SELECT COALESCE(SUM(OUT_COUNT), 0) FROM TB_SALES L WHERE L.COMMODITY_ID = P.ID) + "
                "(SELECT COALESCE(SUM(STOCK_COUNT), 0) FROM TB_STOCK K WHERE K.COMMODITY_ID = P.ID);\n"
                "SELECT 'NEGATIVE ' || ID FROM TB_STOCK WHERE STOCK_COUNT < 0;\n"
                "SELECT 'OPERATOR ' || COUNT(*) FROM TB_SALES L JOIN TB_EMPLOYEE E ON E.ID = L.OPERATOR_ID "
                "WHERE E.EMPLOYEE_NAME = '%s';\n" % CLERK)
    if "BAD " in rows or "NEGATIVE " in rows or "OPERATOR 2" not in rows:
        raise Failure("the audit finds: " + rows)


def register_order(main):
    show_list(main, "维修业务", "送修登记")
    click(button(main, "新增"))
    repair = window(APP, "送修登记", role="dialog")
    set_text(field(repair, "客户姓名"), OWNER)
    set_text(field(repair, "联系电话"), "13912345678")
    set_text(field(repair, "车牌号码"), PLATE)
    set_text(field(repair, "报价金额"), "1200")
    set_text(field(repair, "故障描述"), "发动机异响，左前轮胎磨损")
    # The accepter starts at the clerk logged in.
    accepter = wait("the field 接车人", lambda: find(repair, name="接车人", showing=True))
    wait("the clerk as accepter", lambda: accepter.description == CLERK)
    click(button(repair, "保存"))
    gone(APP, "送修登记")


def main():
    main_window = log_in()
    master_data(main_window)
    new_employee(main_window)
    grant_rights(main_window)
    main_window = restart_as_clerk(main_window)
    register_order(main_window)
    click(button(main_window, "刷新"))
    wait("the new order in the list", lambda: find(main_window, role="table cell", name=PLATE))
    rows = isql("SELECT CAR_OWNER, QUOTE, ACCEPTER_ID FROM TB_REPAIR WHERE CAR_NO = '%s';\n" % PLATE)
    if OWNER not in rows or "1200.00" not in rows:
        raise Failure("the database holds: " + rows)
    ticket = os.environ["E2E_TICKET"]
    wait("the ticket " + ticket, lambda: os.path.exists(ticket) and os.path.getsize(ticket) > 0)
    text = subprocess.run(["pdftotext", "-layout", ticket, "-"], capture_output=True, text=True).stdout
    for want in (OWNER, PLATE, "接车人：" + CLERK, "报价金额：1200"):
        if want not in text:
            raise Failure("the ticket lacks %r:\n%s" % (want, text))
    stock_in(main_window)   # the parts made above are found by its search
    counter_sale(main_window)
    checkout(main_window)
    check_books(main_window)
    audit()
    print("e2e: the administrator made a supplier, a unit, two parts and a clerk with rights; the clerk registered %s for %s, found it in the list, the database and the ticket; "
          "stocked in, sold over the counter, checked the order out, and found them in the lists" % (PLATE, OWNER))


if __name__ == "__main__":
    try:
        main()
    except Failure as f:
        print("e2e: " + str(f), file=sys.stderr)
        sys.exit(1)
