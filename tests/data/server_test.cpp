// What only a database on a server has: its own writing of the program's
// statements, addresses and passwords, refusals at connecting, a dropped
// connection, the creation and copy of its tables, and two people at once.
#include "fixtures/database_fixture.h"

#include "data/bulk_insert.h"

#include "data/connection.h"
#include "core/locale_text.h"
#include "data/postgres/session.h"
#include "data/prepared_statement.h"
#include "data/recordset.h"
#include "core/runtime_error.h"
#include "data/postgres/address.h"
#include "data/postgres/copy.h"
#include "data/postgres/schema.h"
#include "data/sql_dialect.h"

#include <QElapsedTimer>
#include <sqlite3.h>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hv::test {
namespace {

using data::Connection;

// The server's catalog as the dialect sees it, for the translation alone.
data::SqlDialect serverDialect()
{
    using data::ColumnKind;
    QHash<QString, data::TableColumns> tables;
    const auto add = [&](const QString& table, const QList<std::pair<QString, ColumnKind>>& columns) {
        data::TableColumns& t = tables[table.toLower()];
        t.tableName = table;
        for (const auto& [name, kind] : columns) {
            t.names << name;
            t.kindByLowerName.insert(name.toLower(), kind);
        }
    };
    add(QStringLiteral("Employees"), {{"ID", ColumnKind::Integer}, {"First Name", ColumnKind::Text}});
    add(QStringLiteral("Work Codes"),
        {{"ID", ColumnKind::Integer}, {"Description", ColumnKind::Text}, {"Billable", ColumnKind::YesNo}});
    add(QStringLiteral("Work Hours"),
        {{"ID", ColumnKind::Integer}, {"Employee", ColumnKind::Integer}, {"Date Worked", ColumnKind::Date},
         {"Work Code", ColumnKind::Integer}, {"Hours", ColumnKind::Number}, {"Work Description", ColumnKind::Text}});
    add(QStringLiteral("Work Hours Extended"), {{"ID", ColumnKind::Integer}, {"Employee Name", ColumnKind::Text}});
    return data::SqlDialect(data::SqlTarget::Postgres, tables);
}

struct ServerTranslationCase {
    const char* program;
    const char* server;  // nullptr: refused
};

class ServerTranslation : public ::testing::TestWithParam<ServerTranslationCase> {};

TEST_P(ServerTranslation, WritesWhatTheServerReadsTheSameWay)
{
    const ScopedLocale locale(QStringLiteral("en_US"));
    const data::SqlDialect dialect = serverDialect();
    const QString program = QString::fromUtf8(GetParam().program);
    if (!GetParam().server) {
        const RuntimeError error = errorOf([&] { dialect.translate(program); });
        EXPECT_EQ(error.number(), err::DatabaseEngine) << program.toStdString();
        return;
    }
    EXPECT_EQ(dialect.translate(program), QString::fromUtf8(GetParam().server));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerTranslation,
    ::testing::Values(
        // Names the server knows, bare or bracketed, in any case, as it spells them.
        ServerTranslationCase{"select * from [work hours extended] where id=5",
                              "select * from \"Work Hours Extended\" where \"ID\"=5"},
        ServerTranslationCase{"delete from employees where ID=3", "delete from \"Employees\" where \"ID\"=3"},
        ServerTranslationCase{"SELECT Count(Employees.ID) AS [CountID] From Employees",
                              "SELECT Count(\"Employees\".\"ID\") AS \"CountID\" From \"Employees\""},
        // First and Last by the order of the IDs.
        ServerTranslationCase{"SELECT Last([Work Codes].ID) AS [MaxID] FROM [Work Codes]",
                              "SELECT (array_agg(\"Work Codes\".\"ID\" ORDER BY \"Work Codes\".\"ID\" DESC))[1] AS "
                              "\"MaxID\" FROM \"Work Codes\""},
        // Values converted here by the column's kind; text left as typed,
        // a backslash included.
        ServerTranslationCase{"insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                              "values (1,'12/7/2026',2,'7,5x','C:\\temp\\ it''s')",
                              nullptr},
        ServerTranslationCase{"insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                              "values (1,'12/7/2026 8:30:00 AM',2,'7.5','C:\\temp\\ it''s')",
                              "insert into \"Work Hours\" (\"Employee\",\"Date Worked\",\"Work Code\",\"Hours\","
                              "\"Work Description\") values (1,'2026-12-07T08:30:00',2,7.5,'C:\\temp\\ it''s')"},
        ServerTranslationCase{"update [Work Codes] set Description='x',Billable=TRUE where ID=4",
                              "update \"Work Codes\" set \"Description\"='x',\"Billable\"=-1 where \"ID\"=4"},
        ServerTranslationCase{"update [Work Hours] set [Hours]= -2 ,[Employee]=Null where ID=4",
                              "update \"Work Hours\" set \"Hours\"= -2 ,\"Employee\"=NULL where \"ID\"=4"},
        // A name never runs into a literal; a '$' outside one is refused.
        ServerTranslationCase{"select E'\\x41' from [Work Codes]", "select E '\\x41' from \"Work Codes\""},
        ServerTranslationCase{"select $$x$$ from [Work Codes]", nullptr},
        ServerTranslationCase{"update [Work Codes] set Billable='maybe' where ID=1", nullptr}));

// The same typed texts are refused with the same words on both engines.
TEST(ServerTranslationRefusal, SaysWhatTheLocalFileSays)
{
    const ScopedLocale locale(QStringLiteral("en_US"));
    const data::SqlDialect dialect = serverDialect();
    const QString insert = QStringLiteral("insert into [Work Hours] (Employee,[Date Worked]) values (Null,'2/30/2026')");
    const RuntimeError server = errorOf([&] { dialect.translate(insert); });
    TemporaryDatabase file;
    Connection local;
    local.Open(file.connectionString());
    const RuntimeError onFile = errorOf([&] { local.Execute(insert); });
    EXPECT_EQ(server.description(), onFile.description());
    EXPECT_TRUE(server.description().contains(QStringLiteral("'2/30/2026'")));
}

struct AddressCase {
    const char* address;
    bool readable;
    bool password;
    const char* shown;  // as kept and shown
    const char* host;
};

class ServerAddresses : public ::testing::TestWithParam<AddressCase> {};

// However a password is written, it is found, left out of what is kept, and
// shown nowhere; what is kept reaches the same place.
TEST_P(ServerAddresses, AreReadAndKeptWithoutAnyPassword)
{
    const QString address = QString::fromUtf8(GetParam().address).replace(QStringLiteral("{NUL}"), QChar(0));
    const QString problem = data::ServerAddress::problem(address);
    const QString shown = data::ServerAddress::withoutPassword(address);
    EXPECT_EQ(problem.isEmpty(), GetParam().readable) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("s3cret"))) << problem.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cret"))) << shown.toStdString();
    if (!GetParam().readable)
        return;
    EXPECT_TRUE(data::ServerAddress::isServerAddress(address));
    EXPECT_EQ(data::ServerAddress::hasPassword(address), GetParam().password);
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(data::ServerAddress::problem(shown), QString());
    EXPECT_FALSE(data::ServerAddress::hasPassword(shown));
    EXPECT_EQ(data::ServerAddress::withoutPassword(shown), shown);
    EXPECT_EQ(data::ServerAddress::hostName(address), QString::fromUtf8(GetParam().host));
    EXPECT_EQ(data::ServerAddress::hostName(shown), QString::fromUtf8(GetParam().host));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAddresses,
    ::testing::Values(
        AddressCase{"postgresql://hours.example.com/hourvane?sslmode=verify-full", true, false,
                    "postgresql://hours.example.com/hourvane?sslmode=verify-full", "hours.example.com"},
        AddressCase{"postgres://ann:s3cret@db.example.org:5433/hv", true, true, "postgresql://ann@db.example.org:5433/hv",
                    "db.example.org"},
        // libpq's user part runs to the first '@': '?', '#' and escapes belong to the password.
        AddressCase{"postgresql://ann:ab?s3cret@/hv?host=/run/pg", true, true, "postgresql://ann@/hv?host=/run/pg",
                    "on this computer"},
        AddressCase{"postgresql://ann:s3cret#x@db.example.org/hv", true, true, "postgresql://ann@db.example.org/hv",
                    "db.example.org"},
        AddressCase{"postgresql://ann:s3cret%40%3F@[::1]:5433/hv", true, true, "postgresql://ann@[::1]:5433/hv", "::1"},
        AddressCase{"postgresql:///hv?host=/run/pg&password=s3cret&sslmode=disable", true, true,
                    "postgresql:///hv?host=/run/pg&sslmode=disable", "on this computer"},
        AddressCase{"postgresql://ann@db.example.org/hv?%70assword=s3cret&application_name=a%26b", true, true,
                    "postgresql://ann@db.example.org/hv?application_name=a%26b", "db.example.org"},
        AddressCase{"postgresql://db.example.org/hv?sslpassword=s3cret&sslmode=require", true, true,
                    "postgresql://db.example.org/hv?sslmode=require", "db.example.org"},
        // Keyword/value text, plain and quoted, is kept as a URI.
        AddressCase{"host=db.example.org dbname=hv user=ann password=s3cret", true, true,
                    "postgresql://ann@db.example.org/hv", "db.example.org"},
        AddressCase{"host='/run/my pg' dbname = 'h v' password = 's3cret \\' x' port=5433", true, true,
                    "postgresql:///h%20v?host=/run/my%20pg&port=5433", "on this computer"},
        AddressCase{"host=db.example.org application_name=a@b", true, false,
                    "postgresql://db.example.org?application_name=a%40b", "db.example.org"},
        AddressCase{"postgresql://a.example.org:5433,b.example.org/hv", true, false,
                    "postgresql:///hv?host=a.example.org,b.example.org&port=5433,", "a.example.org"},
        // Unreadable: said so, and the password masked even in libpq's own words.
        AddressCase{"postgresql://ann:s3cret%zz@db.example.org/hv", false, false, "", ""},
        AddressCase{"postgresql://ann:s3cret@[::1", false, false, "", ""},
        AddressCase{"postgresql://host/db?password=s3cret&nonsense=1", false, false, "", ""},
        AddressCase{"ann:s3cret@db.example.org/hv", false, false, "", ""},
        AddressCase{"postgresql://ann:s3c/s3cret@db.example.org/hv", false, false, "", ""},
        AddressCase{"postgresql://ann:s3cret{NUL}@db.example.org/hv", false, false, "", ""},
        AddressCase{"dbname=postgresql://ann:s3cret@db.example.org/hv", false, false, "", ""},
        AddressCase{"mysql://host/db", false, false, "", ""}));

// Connecting to each bad place is refused with a clear message, and nothing
// is written anywhere.
class ServerRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testServerAddress())
            GTEST_SKIP() << noTestServerReason().toStdString();
    }

    static QString refusalOf(const QString& address)
    {
        Connection connection;
        const RuntimeError error = errorOf([&] { connection.Open(address); });
        EXPECT_EQ(error.number(), err::DatabaseEngine);
        EXPECT_EQ(connection.state(), Connection::StateClosed);
        return error.description();
    }
};

TEST_F(ServerRefusals, NameWhatIsWrong)
{
    const QString base = *testServerAddress();
    EXPECT_TRUE(refusalOf(QStringLiteral("postgresql://host/db?nonsense=1")).contains(QStringLiteral("cannot be read")));

    // A server that is down: a socket folder where none listens.
    QTemporaryDir empty;
    const QString down = refusalOf(QStringLiteral("postgresql://hourvane@/hourvane_test?host=%1&connect_timeout=2")
                                       .arg(empty.path()));
    EXPECT_TRUE(down.startsWith(QStringLiteral("Cannot connect to the database server for"))) << down.toStdString();

    QString wrong = base;
    wrong.replace(QStringLiteral("hourvane@"), QStringLiteral("hourvane:wrong-s3cret@"));
    const QString refused = refusalOf(wrong);
    EXPECT_TRUE(refused.contains(QStringLiteral("password authentication failed"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("wrong-s3cret")));

    const TestServerSchema bare(false);
    const QString none = refusalOf(bare.address());
    EXPECT_TRUE(none.contains(QStringLiteral("holds none of Hourvane's tables"))) << none.toStdString();

    const TestServerSchema partial(false);
    ASSERT_EQ(partial.run("CREATE TABLE \"Employees\" (\"ID\" bigint)"), QString());
    EXPECT_TRUE(refusalOf(partial.address()).contains(QStringLiteral("it lacks Work Codes")));

    const TestServerSchema newer;
    ASSERT_EQ(newer.run("UPDATE hourvane_schema SET version = 99; INSERT INTO \"Work Codes\" (\"Description\") "
                        "VALUES ('kept')"),
              QString());
    const QString newerText = refusalOf(newer.address());
    EXPECT_TRUE(newerText.contains(QStringLiteral("newer version (99)"))) << newerText.toStdString();
    // Nothing was written: the marker and the row are as they were.
    EXPECT_EQ(newer.run("DO $$ BEGIN IF (SELECT count(*) FROM \"Work Codes\") <> 1 OR (SELECT version FROM "
                        "hourvane_schema) <> 99 THEN RAISE EXCEPTION 'changed'; END IF; END $$"),
              QString());
}

// A version table that names no version the program ever wrote marks a
// database that is not the program's, or a damaged one.
class ServerSchemaVersions : public ServerRefusals, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ServerSchemaVersions, ThatNoHourvaneWroteAreRefusedUntouched)
{
    const TestServerSchema marked;
    ASSERT_EQ(marked.run(GetParam().first), QString());
    const QString refused = refusalOf(marked.address());
    EXPECT_TRUE(refused.contains(QStringLiteral("is not one of Hourvane's, or it is damaged"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QString::fromUtf8(GetParam().second))) << refused.toStdString();
    EXPECT_EQ(marked.storedBytes("SELECT count(*) FROM \"Work Codes\""), QList<QByteArray>{"0"});
}

INSTANTIATE_TEST_SUITE_P(Versions, ServerSchemaVersions,
                         ::testing::Values(std::pair{"DELETE FROM hourvane_schema", "holds no version"},
                                           std::pair{"UPDATE hourvane_schema SET version = 0", "the version 0"},
                                           std::pair{"UPDATE hourvane_schema SET version = -3", "the version -3"}));

TEST_F(ServerRefusals, CreationIsRefusedWhereAnyTableExists)
{
    const TestServerSchema existing;
    data::PostgresSession session(existing.address(), false);
    const RuntimeError error = errorOf([&] { data::ServerSchema::create(session); });
    EXPECT_TRUE(error.description().contains(QStringLiteral("already holds"))) << error.what();

    const TestServerSchema empty(false);
    data::PostgresSession fresh(empty.address(), false);
    data::ServerSchema::create(fresh);
    Connection connection;
    connection.Open(empty.address());
    EXPECT_TRUE(connection.isServer());
}

TEST_F(ServerRefusals, PasswordIsAskedForOnceAndKeptOnlyInMemory)
{
    const QByteArray promptBase = qgetenv("HOURVANE_TEST_SERVER_PROMPT");
    ASSERT_FALSE(promptBase.isEmpty());
    const TestServerSchema schema;
    ASSERT_EQ(schema.run("GRANT USAGE ON SCHEMA " + schema.name().toUtf8()
                         + " TO hourvane_prompt; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema.name().toUtf8()
                         + " TO hourvane_prompt"),
              QString());
    const QString address = schema.addressFor(QString::fromUtf8(promptBase));
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("not-the-password");
    Connection::setPasswordProvider([&](const QString& where) {
        asked << where;
        return answer;
    });
    data::PostgresSession::forgetPasswords();

    Connection connection;
    const RuntimeError wrong = errorOf([&] { connection.Open(address); });
    EXPECT_TRUE(wrong.description().contains(QStringLiteral("password authentication failed"))) << wrong.what();
    EXPECT_FALSE(wrong.description().contains(QStringLiteral("not-the-password")));

    answer = std::nullopt;
    EXPECT_TRUE(errorOf([&] { connection.Open(address); }).description().contains(QStringLiteral("none was given")));

    answer = QString::fromUtf8(qgetenv("HOURVANE_TEST_SERVER_PROMPT_PASSWORD"));
    connection.Open(address);
    connection.Close();
    connection.Open(address);  // the password of this run is not asked again
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.value(0), address);
    Connection::setPasswordProvider({});
    data::PostgresSession::forgetPasswords();
}

using ServerSession = StatementTest;
INSTANTIATE_TEST_SUITE_P(Server, ServerSession, ::testing::Values(Backend::Server), backendName);

// A server restarted since the last step: the step connects again and is
// done once, a read or a write alike.
TEST_P(ServerSession, ADroppedConnectionIsMadeAgainWithinTheStep)
{
    addWorkCode(QStringLiteral("Before"), true);
    const auto endSession = [&] {
        const qint64 pid = value(QStringLiteral("select pg_backend_pid() as [P]"), QStringLiteral("P")).toLongLong();
        ASSERT_EQ(m_server->run("SELECT pg_terminate_backend(" + QByteArray::number(pid) + ")"), QString());
        ASSERT_TRUE(waitUntilBackendEnds(pid));
    };
    endSession();
    execute(QStringLiteral("insert into [Work Codes] (Description,Billable) values ('x',TRUE)"));
    endSession();
    EXPECT_EQ(rows(QStringLiteral("select Description from [Work Codes] order by ID")),
              (QList<QVariantList>{{QStringLiteral("Before")}, {QStringLiteral("x")}}));
}

TEST_P(ServerSession, ATransactionLostWithItsConnectionIsNeverCarriedOnPiecemeal)
{
    const qint64 ann = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"));
    addEntry(ann, QDate(2026, 1, 1), addWorkCode(QStringLiteral("Code"), true), QStringLiteral("1"), QStringLiteral("x"));
    const qint64 pid = value(QStringLiteral("select pg_backend_pid() as [P]"), QStringLiteral("P")).toLongLong();
    {
        data::Transaction both(db());
        execute(QStringLiteral("delete from Employees where ID=%1").arg(ann));
        ASSERT_EQ(m_server->run("SELECT pg_terminate_backend(" + QByteArray::number(pid) + ")"), QString());
        // The rest of the work is refused, not done on a new connection
        // without the part that went with the old one.
        EXPECT_TRUE(failureOf(QStringLiteral("delete from [Work Hours] where [Employee]=%1").arg(ann))
                        .contains(QStringLiteral("was lost")));
        EXPECT_TRUE(failureOf(QStringLiteral("delete from [Work Hours] where [Employee]=%1").arg(ann))
                        .contains(QStringLiteral("nothing of it was written")));
        EXPECT_THROW(both.commit(), RuntimeError);
    }
    EXPECT_FALSE(db().inTransaction());
    // Afterwards the connection is made again, and both rows are still there.
    EXPECT_EQ(rows(QStringLiteral("select * from Employees")).size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select * from [Work Hours]")).size(), 1);
}

// Short waits on the server for one test, the settings before restored after.
class ShortServerWaits {
public:
    ShortServerWaits() : m_before(data::PostgresSession::waits())
    {
        data::PostgresSession::setWaits({kConnectMs, kAnswerMs, kCancelMs});
    }
    ~ShortServerWaits() { data::PostgresSession::setWaits(m_before); }
    ShortServerWaits(const ShortServerWaits&) = delete;
    ShortServerWaits& operator=(const ShortServerWaits&) = delete;

    static constexpr int kConnectMs = 400;
    static constexpr int kAnswerMs = 300;
    static constexpr int kCancelMs = 300;
    // Every wait of one step together, and room for a busy machine.
    static constexpr int kMostMs = kConnectMs + kAnswerMs + kCancelMs + 2000;

private:
    data::PostgresSession::Waits m_before;
};

// Where the server stops answering, and what the step that waits on it says.
enum class Silence {
    SlowWrite,        // a write waits on another person's lock: cancelled, the connection kept
    StoppedWrite,     // the same, and the server process stops while it waits
    StoppedInsert,    // a write sent to a stopped server process, which reads it when it goes on
    StoppedRead,      // a read sent to a stopped server process
    StoppedStep,      // a step of a transaction sent to a stopped server process
    StoppedCommit,    // the commit of a transaction sent to a stopped server process
    StoppedCopy,      // rows copied in bulk (as the import sends them) to a stopped server process
    StoppedMidCopy,   // the same, the server process stopping once the copy is under way
};

class ServerSilence : public DatabaseTest, public ::testing::WithParamInterface<Silence> {
protected:
    ServerSilence() : DatabaseTest(Backend::Server) {}
};
INSTANTIATE_TEST_SUITE_P(Cases, ServerSilence,
                         ::testing::Values(Silence::SlowWrite, Silence::StoppedWrite, Silence::StoppedInsert,
                                           Silence::StoppedRead, Silence::StoppedStep, Silence::StoppedCommit,
                                           Silence::StoppedCopy, Silence::StoppedMidCopy));

// No wait on a silent server is longer than the waits set; the step is
// reported, nothing of it is written (a commit left unanswered is said to be
// unknown, and is whole or absent), not even when the server goes on later,
// and the next step works again.
TEST_P(ServerSilence, IsGivenUpWithinTheWaitAndNothingHalfWritten)
{
    const Silence at = GetParam();
    const qint64 code = addWorkCode(QStringLiteral("Original"), true);
    const QString update = QStringLiteral("update [Work Codes] set Description='Changed' where ID=%1").arg(code);
    const QString insert = QStringLiteral("insert into [Work Codes] (Description,Billable) values ('%1',FALSE)");
    const ShortServerWaits waits;
    const qint64 pid = value(QStringLiteral("select pg_backend_pid() as [P]"), QStringLiteral("P")).toLongLong();

    // Another person holds the row for longer than the wait.
    Connection other;
    std::optional<data::Transaction> holding;
    if (at == Silence::SlowWrite || at == Silence::StoppedWrite) {
        other.Open(m_server->address());
        holding.emplace(other);
        other.Execute(QStringLiteral("update [Work Codes] set Billable=FALSE where ID=%1").arg(code));
    }
    std::optional<data::Transaction> together;
    const bool copying = at == Silence::StoppedCopy || at == Silence::StoppedMidCopy;
    if (at == Silence::StoppedStep || at == Silence::StoppedCommit || copying) {
        together.emplace(db());
        execute(insert.arg(QStringLiteral("first")));
        if (at == Silence::StoppedCommit)
            execute(insert.arg(QStringLiteral("second")));
    }

    std::optional<StoppedServerProcess> stopped;
    if (at != Silence::SlowWrite && at != Silence::StoppedWrite && at != Silence::StoppedMidCopy)
        stopped.emplace(pid);
    // While the write waits for the lock, its server process stops.
    std::thread stopper([&] {
        if (at == Silence::StoppedWrite) {
            QThread::msleep(ShortServerWaits::kAnswerMs / 3);
            stopped.emplace(pid);
        }
    });
    QElapsedTimer clock;
    clock.start();
    const RuntimeError failure = errorOf([&] {
        switch (at) {
        case Silence::SlowWrite:
        case Silence::StoppedWrite: execute(update); break;
        case Silence::StoppedRead: rows(QStringLiteral("select * from [Work Codes]")); break;
        case Silence::StoppedInsert:
        case Silence::StoppedStep: execute(insert.arg(QStringLiteral("second"))); break;
        case Silence::StoppedCommit: together->commit(); break;
        case Silence::StoppedCopy:
        case Silence::StoppedMidCopy: {
            data::BulkInsert copy(db(), QStringLiteral("Work Codes"),
                                  {QStringLiteral("Description"), QStringLiteral("Billable")});
            // Some megabytes fill the buffers on both sides: the copy waits
            // for room to send its rows.
            const int rows = at == Silence::StoppedCopy ? 20000 : 400000;
            for (int i = 0; i < rows; ++i) {
                // Once the copy is under way, its server process stops.
                if (at == Silence::StoppedMidCopy && i == 1000)
                    stopped.emplace(pid);
                copy.bindText(1, QStringLiteral("second"));
                copy.bindInteger(2, 0);
                copy.add();
            }
            copy.finish();
            break;
        }
        }
    });
    const qint64 waited = clock.elapsed();
    stopper.join();
    EXPECT_GE(waited, ShortServerWaits::kAnswerMs);
    EXPECT_LT(waited, ShortServerWaits::kMostMs);
    EXPECT_TRUE(failure.description().contains(QStringLiteral("has not answered for 1 second")))
        << failure.what();
    EXPECT_TRUE(failure.description().contains(at == Silence::StoppedCommit ? QStringLiteral("is not known")
                                                                            : QStringLiteral("nothing of this step")))
        << failure.what();
    if (together && (at == Silence::StoppedStep || copying)) {
        EXPECT_THROW(together->commit(), RuntimeError);
    }
    together.reset();

    // The server goes on, and finishes whatever it still had.
    if (stopped)
        stopped->resume();
    if (holding) {
        holding.reset();
        other.Close();
    }
    if (at != Silence::SlowWrite) {
        ASSERT_TRUE(waitUntilBackendEnds(pid));
    } else {  // a server that answered the cancel keeps the connection
        EXPECT_EQ(value(QStringLiteral("select pg_backend_pid() as [P]"), QStringLiteral("P")).toLongLong(), pid);
    }
    EXPECT_EQ(value(QStringLiteral("select Description from [Work Codes] where ID=%1").arg(code),
                    QStringLiteral("Description")),
              QVariant(QStringLiteral("Original")));
    const qsizetype added =
        rows(QStringLiteral("select ID from [Work Codes] where Description in ('first','second')")).size();
    if (at == Silence::StoppedCommit) {
        EXPECT_TRUE(added == 0 || added == 2) << added;
    } else {
        EXPECT_EQ(added, 0);
    }
    execute(insert.arg(QStringLiteral("after")));
    EXPECT_EQ(rows(QStringLiteral("select ID from [Work Codes] where Description='after'")).size(), 1);
}

// A server that takes the connection and never answers (nothing here listens
// past the socket's queue) is given up within the connect wait.
TEST(ServerConnectWait, IsBoundedWhenTheServerNeverAnswers)
{
    QTemporaryDir folder;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    const auto closeListener = qScopeGuard([&] { ::close(listener); });
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral(".s.PGSQL.5432")));
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof place.sun_path);
    std::copy(path.begin(), path.end(), place.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&place), sizeof place), 0);
    ASSERT_EQ(::listen(listener, 8), 0);

    const ShortServerWaits waits;
    Connection connection;
    QElapsedTimer clock;
    clock.start();
    const RuntimeError failure = errorOf([&] {
        connection.Open(QStringLiteral("postgresql://ann:s3cret@/hv?host=%1&connect_timeout=0").arg(folder.path()));
    });
    EXPECT_LT(clock.elapsed(), ShortServerWaits::kMostMs);
    EXPECT_TRUE(failure.description().contains(QStringLiteral("has not answered within 1 second"))) << failure.what();
    EXPECT_FALSE(failure.description().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(connection.state(), Connection::StateClosed);
}

TEST_P(ServerSession, ATextHoldingANulIsRefusedWholeNotCutShort)
{
    const QString text = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    const QString refusal = failureOf(QStringLiteral("insert into [Work Codes] (Description,Billable) values ('%1',TRUE)")
                                          .arg(text));
    EXPECT_TRUE(refusal.contains(QStringLiteral("NUL"))) << refusal.toStdString();
    // The program's own bulk statements (the import) refuse it too, rather
    // than store "before" alone.
    data::PreparedStatement insert(db(), QStringLiteral("INSERT INTO \"Work Codes\" (\"Description\", "
                                                        "\"Billable\") VALUES (?, -1)"));
    EXPECT_TRUE(errorOf([&] {
                    insert.bindText(1, text);
                    insert.execute();
                }).description().contains(QStringLiteral("NUL")));
    EXPECT_TRUE(rows(QStringLiteral("select * from [Work Codes]")).isEmpty());
    long affected = -1;
    db().Execute(QStringLiteral("select * from [Work Codes]"), &affected);
    EXPECT_EQ(affected, 0);  // a select changes no row
}

TEST_P(ServerSession, BackslashesStayTextWhateverTheSessionWasSetTo)
{
    EXPECT_EQ(value(QStringLiteral("select set_config('standard_conforming_strings', 'off', 'f') as [S]"),
                    QStringLiteral("S")),
              QVariant(QStringLiteral("off")));
    const QString text = QStringLiteral("C:\\new\\table\\' x");
    execute(QStringLiteral("insert into [Work Codes] (Description,Billable) values ('%1',TRUE)")
                .arg(QString(text).replace(QStringLiteral("'"), QStringLiteral("''"))));
    EXPECT_EQ(value(QStringLiteral("select * from [Work Codes]"), QStringLiteral("Description")), QVariant(text));
}

TEST_P(ServerSession, FailedStatementInsideATransactionIsUndoneAlone)
{
    const qint64 ann = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"));
    data::Transaction both(db());
    execute(QStringLiteral("insert into [Work Codes] (Description,Billable) values ('kept',TRUE)"));
    EXPECT_FALSE(failureOf(QStringLiteral("delete from [Work Hours] where [Nonsense]=1")).isEmpty());
    execute(QStringLiteral("delete from Employees where ID=%1").arg(ann));
    both.commit();
    EXPECT_EQ(rows(QStringLiteral("select * from [Work Codes]")).size(), 1);
    EXPECT_TRUE(rows(QStringLiteral("select * from Employees")).isEmpty());
}

TEST_P(ServerSession, CopyKeepsIdsOrphansAndSetsTheSequencesPastThem)
{
    TemporaryDatabase file;
    {
        Connection local;
        local.Open(file.connectionString());
        for (const char* sql : {"insert into Employees ([First Name],[Last Name]) values ('Ann','O''Brien')",
                                "insert into Employees ([First Name],[Last Name]) values ('Bob','Kay')",
                                "insert into [Work Codes] (Description,Billable) values ('Code',TRUE)",
                                "insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                                "values (2,'12/7/2026 8:30:00 AM',1,'7.25','C:\\x')",
                                "insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                                "values (1,'12/8/2026',1,'1','orphan')",
                                "delete from Employees where ID=1"})
            local.Execute(QString::fromUtf8(sql));
    }
    const TestServerSchema target(false);
    EXPECT_EQ(data::ServerCopy::copy(file.connectionString(), target.address()), 4);
    // Into a database that now holds the tables, a second copy is refused.
    EXPECT_TRUE(errorOf([&] { data::ServerCopy::copy(file.connectionString(), target.address()); })
                    .description()
                    .contains(QStringLiteral("already holds")));

    Connection copy;
    copy.Open(target.address());
    Connection local;
    local.Open(file.connectionString());
    for (const char* query : {"select * from [Work Hours Extended]", "select * from Employees",
                              "select * from [Work Codes]"})
        EXPECT_EQ(readRows(copy, QString::fromLatin1(query)), readRows(local, QString::fromLatin1(query))) << query;
    copy.Execute(QStringLiteral("insert into Employees ([First Name]) values ('New')"));
    EXPECT_EQ(readValue(copy, QStringLiteral("select max(ID) as [M] from Employees"), QStringLiteral("M")).toLongLong(), 3);
}

// A copy in batches of one row each is still one transaction: a row the
// server cannot take, in the last table's last batch, leaves the server
// database as it was; once mended, every row arrives as it is.
TEST_P(ServerSession, ACopyInBatchesIsWholeOrNothing)
{
    TemporaryDatabase file;
    {
        Connection local;
        local.Open(file.connectionString());
        for (const char* sql : {"insert into Employees ([First Name],[Last Name]) values ('Ann','Lee')",
                                "insert into Employees ([First Name],[Last Name]) values ('Bob','Kay')",
                                "insert into [Work Codes] (Description,Billable) values ('Code',TRUE)",
                                "insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                                "values (1,'12/7/2026',1,'7.25','first')",
                                "insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,[Work Description]) "
                                "values (2,'12/8/2026',1,'1','last')"})
            local.Execute(QString::fromUtf8(sql));
    }
    const auto setLastDescription = [&](const char* expression) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file.path()).constData(), &handle), SQLITE_OK);
        const QByteArray sql = QByteArray("update \"Work Hours\" set \"Work Description\" = ") + expression
            + " where ID = 2";
        EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
    };
    setLastDescription("'la' || char(0) || 'st'");
    const TestServerSchema target(false);
    const data::ServerCopy::Batches single{1, 60000};
    EXPECT_THROW(data::ServerCopy::copy(file.connectionString(), target.address(), single), RuntimeError);
    {
        data::PostgresSession server(target.address(), false);
        EXPECT_TRUE(data::ServerSchema::existing(server).isEmpty());
    }
    setLastDescription("'last'");
    EXPECT_EQ(data::ServerCopy::copy(file.connectionString(), target.address(), single), 5);
    Connection copy;
    copy.Open(target.address());
    Connection local;
    local.Open(file.connectionString());
    EXPECT_EQ(readRows(copy, QStringLiteral("select * from [Work Hours Extended]")),
              readRows(local, QStringLiteral("select * from [Work Hours Extended]")));
}

// The program's read of a whole table, taken between another's read and its
// write, while a third person's change to what that one read is committed:
// the read has a snapshot of its own, so the other's save is not refused
// for it (a serializable read would make it the victim).
TEST_P(ServerSession, AReadNeverMakesAnothersSaveFail)
{
    const qint64 first = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"));
    const qint64 second = addEmployee(QStringLiteral("Ben"), QStringLiteral("Ray"));
    Connection saving;
    saving.Open(m_server->address());
    Connection third;
    third.Open(m_server->address());
    data::Transaction save(saving);
    EXPECT_EQ(readRows(saving, QStringLiteral("select [First Name] from Employees where ID=%1").arg(second)).size(), 1);
    third.Execute(QStringLiteral("update Employees set [First Name]='Bea' where ID=%1").arg(second));
    EXPECT_EQ(rows(QStringLiteral("select * from Employees")).size(), 2);
    saving.Execute(QStringLiteral("update Employees set [First Name]='Anna' where ID=%1").arg(first));
    EXPECT_NO_THROW(save.commit());
    EXPECT_EQ(value(QStringLiteral("select [First Name] from Employees where ID=%1").arg(first),
                    QStringLiteral("First Name")),
              QVariant(QStringLiteral("Anna")));
}

// A save that meets another's change to the same row, committed while it
// waited, is refused by the server for it; the program sends it again on a
// new snapshot, and the user hears nothing.
TEST_P(ServerSession, ASaveRefusedForAnothersChangeAtTheSameTimeIsSentAgain)
{
    const qint64 code = addWorkCode(QStringLiteral("Original"), true);
    Connection other;
    other.Open(m_server->address());
    std::optional<data::Transaction> holding;
    holding.emplace(other);
    other.Execute(QStringLiteral("update [Work Codes] set Description='Theirs' where ID=%1").arg(code));
    std::thread committer([&] {
        QThread::msleep(300);
        holding->commit();
    });
    EXPECT_NO_THROW(execute(QStringLiteral("update [Work Codes] set Billable=FALSE where ID=%1").arg(code)));
    committer.join();
    EXPECT_EQ(rows(QStringLiteral("select Description, Billable from [Work Codes] where ID=%1").arg(code)),
              (QList<QVariantList>{{QStringLiteral("Theirs"), false}}));
}

// A delete of an employee with their entries, while another connection adds
// entries for that employee in the middle of it: afterwards no entry points at
// a deleted employee, whichever of the two the server refused.
TEST_P(ServerSession, DeleteWithEntriesStaysWholeWhileAnotherAddsEntries)
{
    const qint64 code = addWorkCode(QStringLiteral("Code"), true);
    Connection other;
    other.Open(m_server->address());
    int deletesKept = 0;
    int addsKept = 0;
    for (int round = 0; round < 8; ++round) {
        const qint64 employee = addEmployee(QStringLiteral("E%1").arg(round), QStringLiteral("X"));
        addEntry(employee, QDate(2026, 1, 1), code, QStringLiteral("1"), QStringLiteral("first"));
        std::atomic<int> stage = 0;
        std::thread adder([&] {
            const ScopedLocale locale(QStringLiteral("en_US"));
            while (stage < 1) {
            }
            try {
                other.Execute(QStringLiteral("insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,"
                                             "[Work Description]) values (%1,'1/2/2026',%2,'1','race')")
                                  .arg(employee)
                                  .arg(code));
                ++addsKept;
            } catch (const RuntimeError&) {
            }
            stage = 2;
        });
        try {
            data::Transaction both(db());
            // Odd rounds let the add in before the delete begins its reads.
            if (round % 2 == 1)
                execute(QStringLiteral("delete from Employees where ID=%1").arg(employee));
            stage = 1;
            while (stage < 2) {
            }
            if (round % 2 == 0)
                execute(QStringLiteral("delete from Employees where ID=%1").arg(employee));
            execute(QStringLiteral("delete from [Work Hours] where [Employee]=%1").arg(employee));
            both.commit();
            ++deletesKept;
        } catch (const RuntimeError&) {
            // refused as a whole: the employee and the entries stay
        }
        adder.join();
    }
    const QList<QVariantList> orphans =
        rows(QStringLiteral("select h.ID from [Work Hours] h left join Employees e on e.ID = h.Employee "
                            "where e.ID is null"));
    EXPECT_TRUE(orphans.isEmpty()) << orphans.size() << " entries point at a deleted employee";
    // Each round kept the delete or the add (or both, when the add came first
    // and went with the rest), never neither.
    EXPECT_GT(deletesKept, 0);
    EXPECT_GE(deletesKept + addsKept, 8);
}

// What two people did at once, as each was told: saved or refused.
struct Outcomes {
    std::mutex lock;
    QHash<QString, std::pair<qint64, qint64>> savedEntries;  // tag -> employee, work code
    QHash<QString, QString> savedHours;                       // tag -> hours last saved
    std::set<QString> deletedEntries;
    std::set<qint64> deletedEmployees;
    std::set<qint64> deletedWorkCodes;
    std::vector<qint64> employees;
    std::vector<qint64> workCodes;
};

// One person's work for a bounded time, through the statements the windows
// build: adds, edits and deletes of entries, new employees, and deletes of
// employees and work codes with their entries.
void workAtOnce(Connection& connection, int person, Outcomes& outcomes)
{
    const ScopedLocale locale(QStringLiteral("en_US"));
    QRandomGenerator random(static_cast<quint32>(person) * 7919u + 1u);
    QElapsedTimer clock;
    clock.start();
    const auto pick = [&](const std::vector<qint64>& from) {
        const std::lock_guard guard(outcomes.lock);
        return from.empty() ? qint64(0) : from[random.bounded(static_cast<quint32>(from.size()))];
    };
    QStringList mine;
    for (int step = 0; clock.elapsed() < 3000; ++step) {
        const int choice = random.bounded(100);
        const QString tag = QStringLiteral("p%1-%2").arg(person).arg(step);
        try {
            if (choice < 50) {
                const qint64 employee = pick(outcomes.employees);
                const qint64 code = pick(outcomes.workCodes);
                const QString hours = QString::number(1 + random.bounded(8));
                connection.Execute(QStringLiteral("insert into [Work Hours] (Employee,[Date Worked],[Work Code],Hours,"
                                                  "[Work Description]) values (%1,'12/7/2026',%2,'%3','%4')")
                                       .arg(employee)
                                       .arg(code)
                                       .arg(hours, tag));
                const std::lock_guard guard(outcomes.lock);
                outcomes.savedEntries.insert(tag, {employee, code});
                outcomes.savedHours.insert(tag, hours);
                mine << tag;
            } else if (choice < 65 && !mine.isEmpty()) {
                const QString entry = mine.at(random.bounded(mine.size()));
                const QString hours = QStringLiteral("%1.5").arg(random.bounded(8));
                long changed = 0;
                connection.Execute(QStringLiteral("update [Work Hours] set [Hours]=%1 where [Work Description]='%2'")
                                       .arg(hours, entry),
                                   &changed);
                const std::lock_guard guard(outcomes.lock);
                if (changed == 1)
                    outcomes.savedHours.insert(entry, hours);
            } else if (choice < 72 && !mine.isEmpty()) {
                const QString entry = mine.takeAt(random.bounded(mine.size()));
                connection.Execute(QStringLiteral("delete from [Work Hours] where [Work Description]='%1'").arg(entry));
                const std::lock_guard guard(outcomes.lock);
                outcomes.deletedEntries.insert(entry);
            } else if (choice < 82) {
                const bool employee = choice < 80;
                const qint64 id = pick(employee ? outcomes.employees : outcomes.workCodes);
                data::Transaction both(connection);
                connection.Execute((employee ? QStringLiteral("delete from Employees where ID=%1")
                                             : QStringLiteral("delete from [Work Codes] where ID=%1"))
                                       .arg(id));
                connection.Execute((employee ? QStringLiteral("delete from [Work Hours] where [Employee]=%1")
                                             : QStringLiteral("delete from [Work Hours] where [Work Code]=%1"))
                                       .arg(id));
                both.commit();
                const std::lock_guard guard(outcomes.lock);
                (employee ? outcomes.deletedEmployees : outcomes.deletedWorkCodes).insert(id);
                std::vector<qint64>& pool = employee ? outcomes.employees : outcomes.workCodes;
                pool.erase(std::remove(pool.begin(), pool.end(), id), pool.end());
            } else {
                const bool employee = choice < 93;
                connection.Execute(employee ? QStringLiteral("insert into Employees ([First Name],[Last Name]) "
                                                             "values ('%1','X')")
                                                  .arg(tag)
                                            : QStringLiteral("insert into [Work Codes] (Description,Billable) "
                                                             "values ('%1',FALSE)")
                                                  .arg(tag));
                const qint64 id =
                    readValue(connection,
                              employee ? QStringLiteral("select ID from Employees where [First Name]='%1'").arg(tag)
                                       : QStringLiteral("select ID from [Work Codes] where Description='%1'").arg(tag),
                              QStringLiteral("ID"))
                        .toLongLong();
                const std::lock_guard guard(outcomes.lock);
                (employee ? outcomes.employees : outcomes.workCodes).push_back(id);
            }
        } catch (const RuntimeError&) {
            // refused and said so: nothing of this step counts as saved
        }
    }
}

// The list's texts as a refill reads them, one line per entry.
QStringList listTexts(Connection& connection)
{
    QStringList list;
    data::Recordset rows;
    rows.Open(QStringLiteral("select * from [Work Hours Extended]"), connection);
    for (; !rows.Eof(); rows.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rows.fieldCount(); ++i)
            cells << rows.text(i);
        list << cells.join(u'|');
    }
    return list;
}

TEST_P(ServerSession, TwoPeopleAtOnceKeepEverySavedEntryAndNoOrphan)
{
    Outcomes outcomes;
    for (int i = 0; i < 6; ++i)
        outcomes.employees.push_back(addEmployee(QStringLiteral("Seed%1").arg(i), QStringLiteral("X")));
    for (int i = 0; i < 3; ++i)
        outcomes.workCodes.push_back(addWorkCode(QStringLiteral("Code%1").arg(i), i % 2 == 0));
    Connection firstPerson;
    firstPerson.Open(m_server->address());
    Connection secondPerson;
    secondPerson.Open(m_server->address());
    std::thread first([&] { workAtOnce(firstPerson, 1, outcomes); });
    std::thread second([&] { workAtOnce(secondPerson, 2, outcomes); });
    first.join();
    second.join();

    QHash<QString, QString> stored;  // tag -> hours
    for (const QVariantList& row : rows(QStringLiteral("select [Work Description], Hours from [Work Hours]")))
        stored.insert(row[0].toString(), text::numberToText(row[1].toDouble()));
    int expected = 0;
    for (auto entry = outcomes.savedEntries.cbegin(); entry != outcomes.savedEntries.cend(); ++entry) {
        const bool gone = outcomes.deletedEntries.count(entry.key()) > 0
            || outcomes.deletedEmployees.count(entry->first) > 0 || outcomes.deletedWorkCodes.count(entry->second) > 0;
        if (gone) {
            EXPECT_FALSE(stored.contains(entry.key())) << entry.key().toStdString() << " was deleted, yet is there";
            continue;
        }
        ++expected;
        ASSERT_TRUE(stored.contains(entry.key())) << entry.key().toStdString() << " was saved, yet is gone";
        EXPECT_EQ(stored.value(entry.key()), text::numberToText(outcomes.savedHours.value(entry.key()).toDouble()));
    }
    EXPECT_EQ(stored.size(), expected);
    EXPECT_GT(expected, 0);
    EXPECT_TRUE(rows(QStringLiteral("select h.ID from [Work Hours] h left join Employees e on e.ID = h.Employee "
                                    "left join [Work Codes] w on w.ID = h.[Work Code] where e.ID is null or w.ID is "
                                    "null"))
                    .isEmpty());

    // Each person's list after a refill is the database's.
    Connection reference;
    reference.Open(m_server->address());
    const QStringList now = listTexts(reference);
    EXPECT_EQ(now.size(), expected);
    EXPECT_EQ(listTexts(firstPerson), now);
    EXPECT_EQ(listTexts(secondPerson), now);
}

}  // namespace
}  // namespace hv::test
