"""Both programs stop cleanly from outside: SIGTERM, SIGINT and a display that goes away.

Real processes against the real server: Haskett serves a fresh database copy on a port of its
own, Wrenfield logs in through it; each is then stopped and must end within the grace time,
by returning from main (no death by signal, no crash), with its attachment gone from
MON$ATTACHMENTS.
    stop.py BIN_DIR TEMPLATE_DB
Exit 77 (skipped) without Xvfb or the accessibility bindings.
"""
import base64
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
GRACE = 5.0   # seconds a program may take to stop

import importlib.util
if importlib.util.find_spec("pyatspi") is None:
    print("stop: no pyatspi, skipped")
    sys.exit(SKIP)
if not shutil.which("Xvfb"):
    print("stop: no Xvfb, skipped")
    sys.exit(SKIP)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


class Failure(Exception):
    pass


# The accessibility helpers, imported once the bus they talk to is up (see main).
button = click = field = find_all = gone = set_text = window = None

APP = "Tarnwell"
bin_dir, template = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="tarnwell-stop-")
os.chmod(work, 0o777)
server, desk = os.path.join(work, "server"), os.path.join(work, "workstation")
db = os.path.join(server, "DATA", "DATA.FDB")
dbuser = "TARNWELL_STOP_%d" % os.getpid()
dbpassword = base64.b64encode(os.urandom(18)).decode().replace("+", "x").replace("/", "y")
children = []
failures = []


def isql(sql):
    with open(os.environ.get("TARNWELL_SYSDBA_FILE", "/etc/tarnwell/sysdba.password")) as f:
        password = f.readline().rstrip("\r\n")
    env = dict(os.environ, ISC_USER="SYSDBA", ISC_PASSWORD=password)
    out = subprocess.run(["isql-fb", "-q", "-ch", "UTF8", "127.0.0.1:" + db],
                         input=sql, capture_output=True, text=True, env=env)
    return out.stdout + out.stderr


def attachments(pid):
    out = isql("SELECT 'N=' || COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %d;\n" % pid)
    for word in out.split():
        if word.startswith("N="):
            return int(word[2:])
    raise Failure("cannot count attachments: " + out)


def start(args, cwd, env=None):
    p = subprocess.Popen(args, cwd=cwd, env=env or os.environ, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    children.append(p)
    return p


def ended(p, seconds):
    try:
        p.wait(seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def check_stop(what, p, stop):
    """Stops p with stop(); it ends in time, by itself, and leaves no attachment behind."""
    stop()
    if not ended(p, GRACE):
        failures.append("%s: still running %.0f s after the stop" % (what, GRACE))
        p.kill()
        p.wait()
        return
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != 0:
        failures.append("%s: exit %d (a negative one: the signal that killed it)\n%s" % (what, p.returncode, err))
    left = attachments(p.pid)
    if left:
        failures.append("%s: %d attachment(s) of pid %d still in MON$ATTACHMENTS" % (what, left, p.pid))
    print("stop: %s: exit %d, %d attachment(s) left" % (what, p.returncode, left))


def display():
    """An Xvfb of our own: it picks a free display itself and writes its number to a file."""
    path = os.path.join(work, "display")
    with open(path, "w") as f:
        x = subprocess.Popen(["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0", "1280x800x24"],
                             pass_fds=(f.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    children.append(x)
    deadline = time.monotonic() + 15
    number = ""
    while not number:
        with open(path) as f:
            number = f.read().strip()
        if not number and (time.monotonic() > deadline or x.poll() is not None):
            raise Failure("no Xvfb")
        time.sleep(0.1)
    wait_for("Xvfb on :" + number, ["xdpyinfo", "-display", ":" + number])
    return x, ":" + number


def wait_for(what, command, seconds=15):
    deadline = time.monotonic() + seconds
    while True:
        r = subprocess.run(command, capture_output=True, text=True)
        if r.returncode == 0:
            return
        if time.monotonic() > deadline:
            raise Failure("no %s: %s" % (what, r.stderr.strip()))
        time.sleep(0.1)


def wrenfield(disp, full_login):
    """Wrenfield on disp, its pool attached: logged in, or left at the 密码错误！ message."""
    env = dict(os.environ, DISPLAY=disp, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    p = start(["./Wrenfield"], desk, env)
    login = window(APP, "用户登录", seconds=30)
    set_text(field(login, "登录用户"), "管理员")
    set_text(field(login, "登录密码"), "123456" if full_login else "000000")
    click(button(login, "登录"))
    if full_login:
        box = window(APP, "警告")   # the default password's warning, then the main window
        click(button(box, "OK"))
        gone(APP, "警告")
        window(APP, "汽修管理系统", seconds=30, role="frame")
    else:
        box = window(APP, "警告")
        if "密码错误！" not in [lbl.name for lbl in find_all(box, role="label")]:
            raise Failure("no 密码错误！ message")
    if attachments(p.pid) < 1:
        raise Failure("Wrenfield has no attachment")
    return p


def main():
    os.makedirs(os.path.join(server, "DATA"))
    os.makedirs(desk)
    for d in (os.path.join(server, "DATA"), desk):
        os.chmod(d, 0o777)
    shutil.copy(template, db)
    os.chmod(db, 0o666)
    for name in ("Haskett", "libMoravek.so"):
        shutil.copy(os.path.join(bin_dir, name), server)
    for name in ("Wrenfield", "libMoravek.so", "libTesselon.so"):
        shutil.copy(os.path.join(bin_dir, name), desk)
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    with open(os.path.join(server, "server.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<server><port>%d</port><dbpath>%s</dbpath>'
                '<lastdate></lastdate><lastpath></lastpath><dbuser>%s</dbuser><dbpassword>%s</dbpassword>'
                '</server>\n' % (port, db, dbuser, dbpassword))
    with open(os.path.join(desk, "configure.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<configure><countperpage>100</countperpage>'
                '<ip>127.0.0.1</ip><port>%d</port><timeout>5</timeout><loginlist/><ticketpdf>t.pdf</ticketpdf>'
                '<dbuser>%s</dbuser><dbpassword>%s</dbpassword></configure>\n' % (port, dbuser, dbpassword))

    # Haskett off screen, so that the display the workstation loses is not its own.
    haskett = start(["./Haskett"], server, dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    deadline = time.monotonic() + 30
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            break
        except OSError:
            if time.monotonic() > deadline or haskett.poll() is not None:
                haskett.kill()
                raise Failure("Haskett does not listen on %d:\n%s" % (port, haskett.stderr.read().decode(errors="replace")))
            time.sleep(0.1)

    x, disp = display()
    bus = subprocess.run(["dbus-launch", "--sh-syntax"], capture_output=True, text=True, check=True,
                         env=dict(os.environ, DISPLAY=disp)).stdout
    for line in bus.splitlines():
        if line.startswith("DBUS_SESSION_BUS_ADDRESS="):
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = line.split("=", 1)[1].strip().rstrip(";").strip("'")
        if line.startswith("DBUS_SESSION_BUS_PID="):
            children.append(int(line.split("=", 1)[1].strip().rstrip(";")))
    os.environ["DISPLAY"] = disp
    children.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    # A program started before the accessibility bus is up never shows in its tree.
    wait_for("accessibility bus", ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"])
    global button, click, field, find_all, gone, set_text, window
    import atspi
    button, click, field, find_all, gone, set_text, window = (
        atspi.button, atspi.click, atspi.field, atspi.find_all, atspi.gone, atspi.set_text, atspi.window)

    # Logged in, the main window up: SIGTERM, as a shutdown sends it.
    w = wrenfield(disp, full_login=True)
    check_stop("Wrenfield SIGTERM", w, lambda: w.send_signal(signal.SIGTERM))
    # Inside a message box of the login (an event loop of its own): SIGINT, as Ctrl+C.
    w = wrenfield(disp, full_login=False)
    check_stop("Wrenfield SIGINT at a message", w, lambda: w.send_signal(signal.SIGINT))
    # The X server goes away under the logged-in workstation.
    w = wrenfield(disp, full_login=True)
    check_stop("Wrenfield display gone", w, lambda: (x.terminate(), x.wait()))

    # Haskett attaches only for a moment at a time; none may be left when it has gone.
    check_stop("Haskett SIGTERM", haskett, lambda: haskett.send_signal(signal.SIGTERM))


def cleanup():
    for c in children:
        try:
            if isinstance(c, int):
                os.kill(c, signal.SIGTERM)
            elif c.poll() is None:
                c.kill()
                c.wait()
        except (ProcessLookupError, OSError):
            pass
    if os.path.exists(db):
        isql("DROP USER %s USING PLUGIN Srp;\nCOMMIT;\n" % dbuser)
    shutil.rmtree(work, ignore_errors=True)


try:
    main()
except Exception as e:   # a Failure here or the helpers' own
    failures.append("%s: %s" % (type(e).__name__, e))
finally:
    cleanup()
if failures:
    print("stop: FAILED\n" + "\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("stop: passed")
