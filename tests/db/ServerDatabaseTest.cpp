#include "EventDatabaseFixture.h"
#include "PostgresCluster.h"
#include "TestFolder.h"

#include "base/KorventError.h"
#include "db/CommitFlushing.h"
#include "db/Connection.h"
#include "db/SqlScript.h"
#include "db/TextMatch.h"
#include "store/EventSchema.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

TEST(DatabaseAddress, ReadsTheServerAddressAndWritesItBack)
{
    const db::DatabaseAddress plain = db::DatabaseAddress::fromUrl(QStringLiteral("postgresql://secretary@results.club.org/rogaine2026"));
    EXPECT_EQ(plain.engine, db::Engine::PostgreSQL);
    EXPECT_EQ(plain.user, QStringLiteral("secretary"));
    EXPECT_EQ(plain.host, QStringLiteral("results.club.org"));
    EXPECT_EQ(plain.port, 5432);
    EXPECT_EQ(plain.databaseName, QStringLiteral("rogaine2026"));
    const db::DatabaseAddress socket = db::DatabaseAddress::fromUrl(QStringLiteral("postgresql://korvent@%2Ftmp%2Fpg:5433/event1"));
    EXPECT_EQ(socket.host, QStringLiteral("/tmp/pg"));
    EXPECT_EQ(socket.port, 5433);
    const db::DatabaseAddress ipv6 = db::DatabaseAddress::fromUrl(QStringLiteral("postgresql://desk@[fd00::1]:5433/event1"));
    EXPECT_EQ(ipv6.host, QStringLiteral("fd00::1"));
    EXPECT_EQ(ipv6.port, 5433);
    for (const db::DatabaseAddress &address : {plain, socket, ipv6})
        EXPECT_EQ(db::DatabaseAddress::fromUrl(address.url()), address) << address.url().toStdString();
}

TEST(DatabaseAddress, RefusesWhatIsNoAddressNamingIt)
{
    const struct
    {
        const char *text;
        const char *named;
    } cases[] = {
        {"rogain.abs", "not a database address"},
        {"postgresql://results.club.org/rogaine", "not a database address"},    // no user
        {"postgresql://secretary@results.club.org", "not a database address"},  // no database
        {"postgresql://secretary:letmein@results.club.org/rogaine", "PGPASSWORD"},
        {"postgresql://secretary@results.club.org:99999/rogaine", "99999"},
    };
    for (const auto &c : cases) {
        try {
            db::DatabaseAddress::fromUrl(QString::fromUtf8(c.text));
            ADD_FAILURE() << "took " << c.text;
        } catch (const KorventError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.named))) << error.message().toStdString();
            EXPECT_FALSE(error.message().contains(QLatin1String("letmein"))) << "the password is shown";
        }
    }
}

TEST(ServerDatabase, AnEmptyDatabaseGetsTheEventTablesAndOpensAgainAsItIs)
{
    SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress address = PostgresCluster::instance()->newDatabase();
    qint64 id = 0;
    {
        db::Connection connection(address, EventTables(), EventSchemaVersion);
        EXPECT_EQ(connection.engine(), db::Engine::PostgreSQL);
        EXPECT_TRUE(connection.engineText().startsWith(QLatin1String("PostgreSQL ")));
        for (const db::TableDefinition &table : EventTables())
            EXPECT_TRUE(connection.tableExists(table.name)) << table.name.toStdString();
        id = connection.insert(QStringLiteral("INSERT INTO res_cp (team_id, KP, ctime, status) VALUES (?, ?, ?, ?)"),
                               {7, QStringLiteral("31"), QStringLiteral("2026-06-13 12:13:00"), 8});
        EXPECT_GT(id, 0);
    }
    db::Connection again(address, EventTables(), EventSchemaVersion);
    const auto row = again.firstRow(QStringLiteral("SELECT KP, ctime, status FROM res_cp WHERE id = ?"), {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("KP")).toString(), QStringLiteral("31"));
    EXPECT_EQ(row->value(QStringLiteral("ctime")).toString(), QStringLiteral("2026-06-13 12:13:00"));
}

TEST(ServerDatabase, TheDatabaseOfAnotherProgramIsRefusedAndLeftUntouched)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresCluster &cluster = *PostgresCluster::instance();
    // A seat's role may be let into the database yet have no right on the other program's tables.
    cluster.run(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE clerk LOGIN"));
    // Its tables in the seat's schema, or in a schema of their own.
    const struct
    {
        QString role, tables;
        int count;
    } cases[] = {
        {PostgresCluster::superuser(), QStringLiteral("CREATE TABLE team (id INTEGER, title TEXT); CREATE TABLE invoice (id INTEGER)"), 2},
        {QStringLiteral("clerk"), QStringLiteral("CREATE TABLE team (id INTEGER, title TEXT); CREATE TABLE invoice (id INTEGER)"), 2},
        {QStringLiteral("clerk"), QStringLiteral("CREATE SCHEMA shop; CREATE TABLE shop.orders (id INTEGER)"), 1},
    };
    for (const auto &[role, tables, count] : cases) {
        SCOPED_TRACE(role.toStdString() + ": " + tables.toStdString());
        const db::DatabaseAddress address = cluster.newDatabase();
        cluster.run(address.databaseName, tables + QStringLiteral("; GRANT CREATE ON SCHEMA public TO clerk"));
        db::DatabaseAddress seat = address;
        seat.user = role;
        try {
            db::Connection connection(seat, EventTables(), EventSchemaVersion);
            ADD_FAILURE() << "took a database of another program";
        } catch (const KorventError &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String("another program"))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(address.databaseName)) << error.message().toStdString();
        }
        db::Connection look(address);
        EXPECT_EQ(look.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"))
                      .toInt(),
                  count);
    }
}

TEST(ServerDatabase, AServerThatIsNotThereIsNamedWithinSeconds)
{
    QTemporaryDir empty;
    db::DatabaseAddress address = db::DatabaseAddress::fromUrl(QStringLiteral("postgresql://korvent@localhost:1/event"));
    for (const QString &host : {empty.path(), QStringLiteral("192.0.2.1")}) {
        address.host = host;
        QElapsedTimer timer;
        timer.start();
        try {
            db::Connection connection(address, EventTables(), EventSchemaVersion);
            ADD_FAILURE() << "reached " << host.toStdString();
        } catch (const KorventError &error) {
            EXPECT_TRUE(error.message().contains(host)) << error.message().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 8000) << host.toStdString();
    }
}

TEST(ServerDatabase, AWriterOfAnotherSeatThatHoldsTheEventTooLongIsAnErrorNotAnEndlessWait)
{
    SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress address = PostgresCluster::instance()->newDatabase();
    db::Connection seat(address, EventTables(), EventSchemaVersion);
    // As long as a writer of a file is waited for; shortened here to keep the test short.
    EXPECT_EQ(seat.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("30s"));
    seat.exec(QStringLiteral("SET lock_timeout = '300ms'"));
    // Another seat's program stuck in the middle of a change: it holds the event's writer lock.
    std::thread stuck([&] {
        PostgresCluster::instance()->run(address.databaseName, QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1); SELECT pg_sleep(3); COMMIT")
                                                                   .arg(0x4b6f7276656e74));
    });
    QThread::msleep(500);
    QElapsedTimer timer;
    timer.start();
    try {
        db::Transaction transaction(seat);
        ADD_FAILURE() << "wrote while another seat held the event";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("busy"))) << error.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 2000);
    stuck.join();
    // The lock gone, the seat writes again.
    db::Transaction transaction(seat);
    seat.exec(QStringLiteral("INSERT INTO team (number) VALUES (1)"));
    transaction.commit();
}

TEST(ServerDatabase, AWrongPasswordIsRefusedNamingTheServerWithinSeconds)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresCluster &cluster = *PostgresCluster::instance();
    cluster.addRoleWithPassword(QStringLiteral("seat"), QStringLiteral("right"));
    db::DatabaseAddress address = cluster.newDatabase();
    cluster.run(address.databaseName, QStringLiteral("GRANT ALL ON SCHEMA public TO seat"));
    address.user = QStringLiteral("seat");
    const QByteArray kept = qgetenv("PGPASSWORD");
    const auto restore = qScopeGuard([&] {
        if (kept.isNull())
            qunsetenv("PGPASSWORD");
        else
            qputenv("PGPASSWORD", kept);
    });
    for (const char *password : {"wrong", ""}) {
        qputenv("PGPASSWORD", password);
        QElapsedTimer timer;
        timer.start();
        try {
            db::Connection connection(address, EventTables(), EventSchemaVersion);
            ADD_FAILURE() << "let in with \"" << password << '"';
        } catch (const KorventError &error) {
            EXPECT_TRUE(error.message().contains(cluster.socketFolder())) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QLatin1String("password"))) << error.message().toStdString();
            if (*password)
                EXPECT_FALSE(error.message().contains(QLatin1String(password))) << error.message().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 8000);
    }
    qputenv("PGPASSWORD", "right");
    db::Connection connection(address, EventTables(), EventSchemaVersion);
    EXPECT_TRUE(connection.tableExists(QStringLiteral("team")));
}

// A new database on the engine of the case: a file in the folder, or a database on the test cluster.
struct OnEngine : ::testing::TestWithParam<db::Engine>
{
    QTemporaryDir dir;
    db::DatabaseAddress newDatabase() const
    {
        return GetParam() == db::Engine::PostgreSQL ? PostgresCluster::instance()->newDatabase()
                                                    : db::DatabaseAddress::sqliteFile(folderOf(dir) + QStringLiteral("t.db"));
    }
};

// Texts found without regard to case, whatever the alphabet, on each engine.
using TextMatchOnEngine = OnEngine;

TEST_P(TextMatchOnEngine, FindsEveryLetterInEitherCaseAndWildcardsOnlyAsThemselves)
{
    if (GetParam() == db::Engine::PostgreSQL)
        SKIP_WITHOUT_POSTGRES();
    const auto connection = std::make_unique<db::Connection>(newDatabase());
    connection->exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT)"));
    const QStringList names = {QStringLiteral("Mägi"), QStringLiteral("MÄGI Jüri"), QStringLiteral("Ørsted"), QStringLiteral("Ωmega"),
                               QStringLiteral("a*b"), QStringLiteral("axb"), QStringLiteral("50% [x]"), QStringLiteral("a.b")};
    for (int i = 0; i < names.size(); ++i)
        connection->exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"), {i, names.at(i)});
    const struct
    {
        const char *text;
        bool anywhere;
        const char *found;
    } cases[] = {
        {"mäGI", false, "Mägi"}, {"äg", true, "Mägi,MÄGI Jüri"}, {"øRSTED", false, "Ørsted"}, {"ωMEGA", false, "Ωmega"},
        {"a*b", false, "a*b"},   {"a.b", false, "a.b"},          {"% [X]", true, "50% [x]"}, {"jÜ", true, "MÄGI Jüri"},
    };
    for (const auto &c : cases) {
        const db::TextCondition match = db::CaseInsensitiveMatch(GetParam(), QStringLiteral("name"), QString::fromUtf8(c.text), c.anywhere);
        QSqlQuery query = connection->exec(QStringLiteral("SELECT name FROM t WHERE %1 ORDER BY id").arg(match.sql), {match.pattern});
        QStringList found;
        while (query.next())
            found.append(query.value(0).toString());
        EXPECT_EQ(found.join(u','), QString::fromUtf8(c.found)) << c.text;
    }
}

EVENT_TESTS_ON_EACH_ENGINE(TextMatchOnEngine);

// A long writer that commits in batches asks whether others committed since
// it read: its own commits, and those it took back, must not say so.
using CommittedChangesOnEngine = OnEngine;

TEST_P(CommittedChangesOnEngine, TheMarkMovesForAnotherConnectionsCommitNotForItsOwn)
{
    if (GetParam() == db::Engine::PostgreSQL)
        SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress address = newDatabase();
    db::Connection own(address, EventTables(), EventSchemaVersion);
    db::Connection other(address);
    const QString insert = QStringLiteral("INSERT INTO res_cp (team_id, KP, status) VALUES (?, ?, ?)");
    const qint64 before = db::CommittedChangesMark(own);
    for (int i = 0; i < 3; ++i) {
        db::Transaction transaction(own);
        own.exec(insert, {1, QStringLiteral("31"), 8});
        transaction.commit();
    }
    {
        db::Transaction takenBack(own);
        own.exec(insert, {1, QStringLiteral("32"), 8});
    }
    EXPECT_EQ(db::CommittedChangesMark(own), before);
    {
        db::Transaction transaction(other);
        other.exec(insert, {2, QStringLiteral("33"), 8});
        transaction.commit();
    }
    EXPECT_NE(db::CommittedChangesMark(own), before);
}

EVENT_TESTS_ON_EACH_ENGINE(CommittedChangesOnEngine);

TEST(ServerDatabase, TheOperatorsSqlRunsOnTheServerWithItsParametersAndKeepsReadOnlyRunsFromChanging)
{
    SKIP_WITHOUT_POSTGRES();
    db::Connection connection(PostgresCluster::instance()->newDatabase(), EventTables(), EventSchemaVersion);
    // Statements split at their semicolons, not at those inside literals or a function's body.
    const db::SqlOutcome changed = db::RunSqlScript(
        connection,
        QStringLiteral("INSERT INTO team (number, name) VALUES (1, 'Ann; Bo'), (2, :name);\n"
                       "CREATE FUNCTION twice(n bigint) RETURNS bigint LANGUAGE plpgsql AS $$ BEGIN RETURN n * 2; END; $$;\n"
                       "UPDATE team SET points = twice(number) WHERE number >= ?"),
        {QStringLiteral("Jõgi"), 1}, db::SqlAccess::MayChange);
    EXPECT_EQ(changed.rowsAffected, 4);
    const db::SqlOutcome read = db::RunSqlScript(connection, QStringLiteral("SELECT name, points::text AS p FROM team WHERE number = :n ORDER BY id"),
                                                 {2}, db::SqlAccess::ReadOnly);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].at(0).toString(), QStringLiteral("Jõgi"));
    EXPECT_EQ(read.rows[0].at(1).toString(), QStringLiteral("4"));
    EXPECT_TRUE(read.returnsRows);
    EXPECT_EQ(read.rowsAffected, -1);
    for (const char *change : {"DELETE FROM team", "SELECT 1; UPDATE team SET name = 'x'", "SELECT setval(pg_get_serial_sequence('team', 'id'), 99)",
                               "BEGIN; DELETE FROM team"}) {
        EXPECT_THROW(db::RunSqlScript(connection, QString::fromUtf8(change), {}, db::SqlAccess::ReadOnly), db::SqlError) << change;
    }
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM team WHERE name IS NOT NULL AND name <> 'x'")).toInt(), 2);
    EXPECT_EQ(connection.insert(QStringLiteral("INSERT INTO team (number) VALUES (3)")), 3);
    // Rows put back with their own keys: the next keys follow them, as in a file.
    db::RunSqlScript(connection, QStringLiteral("INSERT INTO team (id, number) VALUES (40, 4); INSERT INTO res_cp (id, team_id, KP) VALUES (7, 40, '31')"),
                     {}, db::SqlAccess::MayChange);
    EXPECT_EQ(connection.insert(QStringLiteral("INSERT INTO team (number) VALUES (5)")), 41);
    EXPECT_EQ(connection.insert(QStringLiteral("INSERT INTO res_cp (team_id, KP) VALUES (41, '32')")), 8);
    // A key handed out before is not handed out again when the greatest row is gone.
    db::RunSqlScript(connection, QStringLiteral("DELETE FROM team WHERE id = 41"), {}, db::SqlAccess::MayChange);
    EXPECT_EQ(connection.insert(QStringLiteral("INSERT INTO team (number) VALUES (6)")), 42);
}

TEST(ServerDatabase, AnIdleConnectionWorksAtItsFirstUseAfterTheServerRestarted)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresCluster &cluster = *PostgresCluster::instance();
    db::Connection connection(cluster.newDatabase(), EventTables(), EventSchemaVersion);
    connection.insert(QStringLiteral("INSERT INTO team (number, name) VALUES (?, ?)"), {1, QStringLiteral("Jõgi")});
    const auto restart = [&] {
        cluster.stop();
        cluster.start();
    };
    restart();
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM team")).toInt(), 1);
    restart();
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT name FROM team WHERE number = ?"), {1}).toString(), QStringLiteral("Jõgi"));
    restart();
    connection.insert(QStringLiteral("INSERT INTO team (number) VALUES (?)"), {2});
    restart();
    {
        db::Transaction transaction(connection);
        connection.exec(QStringLiteral("UPDATE team SET points = ? WHERE number = ?"), {5, 2});
        transaction.commit();
    }
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT SUM(points) FROM team")).toInt(), 5);
}

TEST(ServerDatabase, WhileTheServerIsDownAStatementFailsNamingItAndTheNextAfterItsReturnWorks)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresCluster &cluster = *PostgresCluster::instance();
    const db::DatabaseAddress address = cluster.newDatabase();
    db::Connection connection(address, EventTables(), EventSchemaVersion);
    cluster.stop();
    QElapsedTimer timer;
    timer.start();
    try {
        connection.scalar(QStringLiteral("SELECT COUNT(*) FROM team"));
        ADD_FAILURE() << "read from a stopped server";
    } catch (const db::DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(address.host)) << error.message().toStdString();
    }
    EXPECT_THROW(db::Transaction{connection}, db::DatabaseError);
    EXPECT_LT(timer.elapsed(), 8000);
    cluster.start();
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM team")).toInt(), 0);
}

// Rows inserted together: a server gets them many a statement, in parts when there are many.
using InsertRowsOnEngine = OnEngine;

TEST_P(InsertRowsOnEngine, EveryRowIsStoredInItsOrderWithItsValues)
{
    if (GetParam() == db::Engine::PostgreSQL)
        SKIP_WITHOUT_POSTGRES();
    db::Connection connection(newDatabase(), EventTables(), EventSchemaVersion);
    for (const int count : {0, 1, 250}) {
        connection.exec(QStringLiteral("DELETE FROM res_cp"));
        std::vector<QVariantList> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({7, QString::number(30 + i), i % 2 ? QVariant() : QVariant(8)});
        db::Transaction transaction(connection);
        connection.insertRows(QStringLiteral("res_cp"), {QStringLiteral("team_id"), QStringLiteral("KP"), QStringLiteral("status")}, rows);
        transaction.commit();
        const QStringList stored = connection.texts(QStringLiteral("SELECT KP || ':' || COALESCE(CAST(status AS TEXT), '-') FROM res_cp ORDER BY id"));
        ASSERT_EQ(stored.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(stored[i], QString::number(30 + i) + (i % 2 ? QStringLiteral(":-") : QStringLiteral(":8")));
    }
}

EVENT_TESTS_ON_EACH_ENGINE(InsertRowsOnEngine);
