#include "CliRun.h"
#include "DatabaseDump.h"
#include "EventRows.h"
#include "PostgresCluster.h"
#include "TestFolder.h"

#include "store/uData.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

CliRun cli(const QTemporaryDir &event, const QStringList &arguments)
{
    return runCliIn(event.path(), QStringList{QStringLiteral("--event"), event.path()} + arguments);
}

} // namespace

TEST(CliDatabase, AFolderBoundToAServerWorksThereAndGoesBackToItsOwnFile)
{
    SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress server = PostgresCluster::instance()->newDatabase();
    QTemporaryDir event;
    const CliRun bound = cli(event, {QStringLiteral("db"), QStringLiteral("use"), server.url()});
    ASSERT_EQ(bound.exitCode, 0) << bound.err.toStdString();
    EXPECT_TRUE(bound.out.contains(server.databaseName)) << bound.out.toStdString();
    // The address is kept in the folder, never a password.
    EXPECT_EQ(readFile(folderOf(event) + QStringLiteral("database.txt")).trimmed(), server.url().toUtf8());

    const CliRun generated = cli(event, {QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--teams"), QStringLiteral("12")});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    const CliRun info = cli(event, {QStringLiteral("info")});
    EXPECT_TRUE(info.out.contains(QLatin1String("Database: PostgreSQL "))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("team: 12 rows"))) << info.out.toStdString();
    {
        db::Connection onServer(server);
        EXPECT_EQ(onServer.scalar(QStringLiteral("SELECT COUNT(*) FROM team")).toInt(), 12);
    }

    ASSERT_EQ(cli(event, {QStringLiteral("db"), QStringLiteral("use"), QStringLiteral("sqlite")}).exitCode, 0);
    const CliRun own = cli(event, {QStringLiteral("info")});
    EXPECT_TRUE(own.out.contains(QLatin1String("Database: SQLite "))) << own.out.toStdString();
    EXPECT_TRUE(own.out.contains(QLatin1String("team: 0 rows"))) << own.out.toStdString();
}

TEST(CliDatabase, AnAddressThatIsNoServerDatabaseLeavesTheFolderAsItWas)
{
    QTemporaryDir event;
    QTemporaryDir noServer;
    const struct
    {
        QString address;
        const char *named;
    } cases[] = {
        {QStringLiteral("postgresql://korvent:secret@localhost/event"), "PGPASSWORD"},
        {QStringLiteral("postgresql://korvent@") + QString::fromLatin1(QUrl::toPercentEncoding(noServer.path())) + QStringLiteral("/event"),
         "Cannot open the database event"},
        {QStringLiteral("mysql://korvent@localhost/event"), "not a database address"},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(event, {QStringLiteral("db"), QStringLiteral("use"), c.address});
        EXPECT_NE(run.exitCode, 0) << c.address.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(folderOf(event) + QStringLiteral("database.txt")));
    }
}

TEST(CliDatabase, AnEventCopiedToAServerAndBackHoldsTheSameRows)
{
    SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress server = PostgresCluster::instance()->newDatabase();
    QTemporaryDir original;
    ASSERT_EQ(cli(original, {QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--teams"), QStringLiteral("15")}).exitCode, 0);
    {
        TdmData data(folderOf(original));
        insertRow(data, QStringLiteral("team"), {{"number", 77}, {"name", QStringLiteral("Öö Jõgi — Ωmega")}, {"class", QStringLiteral("H6")}});
        insertRow(data, QStringLiteral("control"), {{"controlnr", QStringLiteral("31")}, {"pos_x", -1250}, {"pos_y", -40}});
    }
    const CliRun copied = cli(original, {QStringLiteral("db"), QStringLiteral("copy-to"), server.url()});
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    // The target must be empty: a second copy is refused and adds nothing.
    const CliRun again = cli(original, {QStringLiteral("db"), QStringLiteral("copy-to"), server.url()});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(QLatin1String("not empty"))) << again.err.toStdString();

    QTemporaryDir back;
    const CliRun returned = cli(back, {QStringLiteral("db"), QStringLiteral("copy-from"), server.url()});
    ASSERT_EQ(returned.exitCode, 0) << returned.err.toStdString();
    EXPECT_EQ(returned.out.section(u' ', 0, 0), copied.out.section(u' ', 0, 0));
    TdmData first(folderOf(original));
    TdmData second(folderOf(back));
    EXPECT_EQ(DatabaseDump(first.connection()).join(u'\n').toStdString(), DatabaseDump(second.connection()).join(u'\n').toStdString());
    // New rows on the server get keys after the copied ones.
    db::Connection onServer(server);
    const qint64 next = onServer.insert(QStringLiteral("INSERT INTO team (number) VALUES (?)"), {78});
    EXPECT_GT(next, onServer.scalar(QStringLiteral("SELECT MAX(id) FROM team WHERE number <> 78")).toLongLong());
}

TEST(CliDatabase, WhileTheServerIsDownCommandsFailNamingItAndTheEventCanGoBackToItsOwnFile)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresCluster &cluster = *PostgresCluster::instance();
    const db::DatabaseAddress server = cluster.newDatabase();
    QTemporaryDir event;
    ASSERT_EQ(cli(event, {QStringLiteral("db"), QStringLiteral("use"), server.url()}).exitCode, 0);
    cluster.stop();
    for (const QStringList &command : {QStringList{QStringLiteral("info")}, QStringList{QStringLiteral("settings")},
                                       QStringList{QStringLiteral("calculate"), QStringLiteral("--all")}}) {
        QElapsedTimer timer;
        timer.start();
        const CliRun run = cli(event, command);
        EXPECT_NE(run.exitCode, 0) << command.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(server.host)) << run.err.toStdString();
        EXPECT_LT(timer.elapsed(), 8000) << command.join(u' ').toStdString();
    }
    // Going back to the folder's own file needs no server.
    const CliRun back = cli(event, {QStringLiteral("db"), QStringLiteral("use"), QStringLiteral("sqlite")});
    cluster.start();
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_FALSE(QFile::exists(folderOf(event) + QStringLiteral("database.txt")));
}
