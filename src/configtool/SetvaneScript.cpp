// Setvane's command line for scripts (SetvaneScript.h).
#include "configtool/SetvaneScript.h"

#include "configtool/SetvaneConfig.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/Log.h"

#include <QFile>
#include <QHash>

namespace temvora::setvane {

namespace {

// Turns a list of arguments into one SetvaneRun, hands it to RunSetvane and reports the outcome
// through the caller's ScriptIo. IsScriptCommandLine decides beforehand whether the arguments
// belong here; RunScript then parses them, checks them as a whole, fetches the password and only
// then starts the run. The same option names serve recognition, parsing and the caller's own
// check, so a new option needs a place in one of the two lists and a branch or lookup in
// RunScript. No state is kept between calls.
const QString kServer = QStringLiteral("--server"), kDatabase = QStringLiteral("--database"),
              kLogin = QStringLiteral("--login"), kPasswordFile = QStringLiteral("--password-file"),
              kProtocol = QStringLiteral("--protocol"), kPasswordStdin = QStringLiteral("--password-stdin"),
              kCreate = QStringLiteral("--create"), kPassword = QStringLiteral("--password");

// The password's text: one line, its line end not part of it.
QString passwordLine(QByteArray bytes)
{
    // The line feed is cut first, so that a carriage return before it becomes the last byte:
    // "abc\r\nxyz" becomes "abc\r", then "abc". Blanks are kept as part of the password, and empty
    // input gives an empty one.
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

} // namespace

QStringList ScriptValueOptions()
{
    // --password is listed although RunScript refuses it: this way IsScriptCommandLine recognises
    // it, and the user gets the refusal instead of a window.
    return {kServer, kDatabase, kLogin, kPasswordFile, kProtocol, kPassword};
}

QStringList ScriptFlagOptions()
{
    // "/s" is not listed, because alone it must open the window in server mode; RunScript accepts
    // it beside a script option.
    return {kPasswordStdin, kCreate};
}

bool IsScriptCommandLine(const QStringList& arguments)
{
    const QStringList options = ScriptValueOptions() + ScriptFlagOptions();
    // The part before the first "=" is compared, so "--server=db1" counts as --server. One match
    // anywhere in the list is enough.
    for (const QString& a : arguments)
        if (options.contains(a.section(QLatin1Char('='), 0, 0)))
            return true;
    return false;
}

QString SetvaneUsage()
{
    // The defaults, accepted values and exit statuses stated here are set in RunScript, so a
    // change there needs both language versions changed too.
    return Tr2("用法：Setvane [/s]\n"
               "      Setvane --server 服务器 --login 登录名 (--password-file 文件 | --password-stdin)\n"
               "              [--database 数据库] [--protocol tcpip|namedpipe] [--create]\n"
               "不带选项时打开配置窗口；\"/s\" 为服务器端模式（服务器为本机，确定时建立数据库）。\n"
               "带选项时不开窗口，做窗口的“确定”所做的事：先连接（--create 或 /s：先在服务器上建立数据库），\n"
               "成功后才写入 BarCode.INI 和 BarCode.wq，并逐项说明所做的事；某一步失败时什么也不写，\n"
               "说明失败的步骤，退出状态为 1（命令行有误时为 2）。\n"
               "  --server 服务器        host、host:port 或 (local)\n"
               "  --database 数据库      写入 DBNAME（省略时用已有的 DBNAME）\n"
               "  --login 登录名         数据库登录名\n"
               "  --password-file 文件   从文件的第一行读取密码（\"-\" 为标准输入）\n"
               "  --password-stdin       从标准输入的第一行读取密码\n"
               "  --protocol 协议        tcpip（默认）或 namedpipe\n"
               "  --create               在服务器上建立数据库（与 /s 相同）\n"
               "密码从不写在命令行上；保存的密码用本用户的密钥 ~/.config/temvora/machine.key 加密。",
               "usage: Setvane [/s]\n"
               "       Setvane --server SERVER --login LOGIN (--password-file FILE | --password-stdin)\n"
               "               [--database NAME] [--protocol tcpip|namedpipe] [--create]\n"
               "Without options the configuration window opens; \"/s\" is server mode (the server is this\n"
               "machine, OK creates the database). With options no window opens and Setvane does what OK\n"
               "does: it connects first (--create or /s: it creates the database on the server first) and\n"
               "writes BarCode.INI and BarCode.wq only when that worked, saying what it did. A step that\n"
               "fails writes nothing, is named, and ends with status 1 (2 for a wrong command line).\n"
               "  --server SERVER        host, host:port or (local)\n"
               "  --database NAME        written as DBNAME (the stored DBNAME when left out)\n"
               "  --login LOGIN          the database login\n"
               "  --password-file FILE   the password is the first line of FILE (\"-\": standard input)\n"
               "  --password-stdin       the password is the first line of standard input\n"
               "  --protocol PROTOCOL    tcpip (the default) or namedpipe\n"
               "  --create               create the database on the server (as /s does)\n"
               "The password never stands on the command line; the stored one is sealed with this user's\n"
               "key ~/.config/temvora/machine.key.");
}

int RunScript(const QStringList& arguments, const QString& iniPath, const QString& wqPath, const ScriptIo& io)
{
    // Used only before the password is read and RunSetvane is called, so status 2 means that
    // nothing was tried.
    const auto usage = [&](const QString& what) {
        io.err(QStringLiteral("Setvane: ") + what);
        io.err(Tr2("（选项见 Setvane --help）", "(Setvane --help lists the options)"));
        return 2;
    };
    QHash<QString, QString> values;
    bool fromStdin = false, create = false;
    for (int i = 0; i < arguments.size(); ++i) {
        QString a = arguments[i];
        QString value;
        bool inlineValue = false;
        if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))) {
            // Everything after the first "=" is the value, later ones included: "--login=a=b"
            // gives the login "a=b".
            value = a.section(QLatin1Char('='), 1);
            a = a.section(QLatin1Char('='), 0, 0);
            inlineValue = true;
        }
        // Tested before the value branch, which would otherwise accept it, since
        // ScriptValueOptions contains it. The message does not repeat the value.
        if (a == kPassword)
            return usage(Tr2("密码不能写在命令行上：请用 --password-file 或 --password-stdin",
                             "the password is never given on the command line: use --password-file or "
                             "--password-stdin"));
        if (a == QLatin1String("/s") || a == kCreate) {
            create = true;
        } else if (a == kPasswordStdin) {
            fromStdin = true;
        } else if (ScriptValueOptions().contains(a)) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size())
                    return usage(Tr2("选项 %1 需要一个值", "the option %1 needs a value").arg(a));
                // The increment also makes the loop skip the value, so it is not examined as an
                // option itself.
                value = arguments[++i];
            }
            // An option given twice keeps its last value.
            values.insert(a, value);
        } else {
            return usage(Tr2("不认识的参数 %1", "unknown argument %1").arg(a));
        }
    }
    if (!values.contains(kLogin))
        return usage(Tr2("缺少 --login", "--login is missing"));
    // Equal means both sources were given or neither was; exactly one passes.
    if (fromStdin == values.contains(kPasswordFile))
        return usage(Tr2("请给出 --password-file 或 --password-stdin 中的一个",
                         "give one of --password-file and --password-stdin"));
    // Only a creating run may omit the server; it then gets "(local)" below.
    if (!values.contains(kServer) && !create)
        return usage(Tr2("缺少 --server", "--server is missing"));
    // Case does not matter, so "TCPIP" passes. An empty value, as in "--protocol=", is refused and
    // does not fall back to the default.
    const QString protocol = values.value(kProtocol, QStringLiteral("tcpip")).toLower();
    if (protocol != QLatin1String("tcpip") && protocol != QLatin1String("namedpipe"))
        return usage(Tr2("--protocol 只能是 tcpip 或 namedpipe", "--protocol is tcpip or namedpipe"));

    const auto failed = [&](SetvaneStep step, const QString& message) {
        io.err(Tr2("Setvane：“%1”这一步失败，配置文件未作改动：", "Setvane: the step \"%1\" failed; the settings were "
                                                                   "left as they were:")
                   .arg(StepName(step)));
        io.err(message);
        return 1;
    };
    SetvaneRun run;
    run.values.serverName = values.value(kServer, QStringLiteral("(local)"));
    run.values.userName = values.value(kLogin);
    run.values.protocolIndex = protocol == QLatin1String("tcpip") ? ProtocolTcpIpIndex : ProtocolNamedPipeIndex;
    run.database = values.value(kDatabase);
    run.create = create;
    // A creating run opens no existing database first, since the one it names may not exist yet.
    run.testConnection = !create;
    // Empty when --password-stdin was given; fromStdin is therefore tested first.
    const QString passwordFile = values.value(kPasswordFile);
    if (fromStdin || passwordFile == QLatin1String("-")) {
        run.values.password = passwordLine(io.readInput());
    } else {
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            return failed(SetvaneStep::Password, QStringLiteral("%1: %2").arg(passwordFile, f.errorString()));
        run.values.password = passwordLine(f.readAll());
    }
    // Must come before RunSetvane, whose failures write the driver's words to the log.
    AddLogSecret(run.values.password);

    const SetvaneResult r = RunSetvane(run, iniPath, wqPath);
    if (r.failed != SetvaneStep::None)
        return failed(r.failed, r.message);
    // The message covers two successes: the database was created, or it already existed and was
    // left alone. The settings have been written in both cases.
    if (create)
        io.out(QStringLiteral("Setvane: ") + r.message);
    else
        io.out(Tr2("Setvane：已连接服务器“%1”上的数据库“%2”（登录名“%3”）",
                   "Setvane: connected to the database \"%2\" on the server \"%1\" as \"%3\"")
                   .arg(run.values.serverName, r.database.toLower(), run.values.userName));
    io.out(Tr2("Setvane：已写入 %1：SERVERNAME=%2，DBNAME=%3", "Setvane: wrote %1: SERVERNAME=%2, DBNAME=%3")
               .arg(iniPath, run.values.serverName, r.database));
    // The login and DBTYPE are shown as plain text, while the file holds them in Base64. The
    // password is mentioned without its value, because this line also reaches the caller's output.
    io.out(Tr2("Setvane：已写入 %1：USRNAME=%2，USRPWD（已加密），DBTYPE=%3，PROTOCOL=%4",
               "Setvane: wrote %1: USRNAME=%2, USRPWD (sealed), DBTYPE=%3, PROTOCOL=%4")
               .arg(wqPath, run.values.userName, QString(DbTypeSqlServer), ProtocolKeyForIndex(run.values.protocolIndex)));
    return 0;
}

} // namespace temvora::setvane
