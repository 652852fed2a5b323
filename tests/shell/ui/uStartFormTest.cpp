#include "ModalDialogs.h"
#include "PostgresCluster.h"
#include "TestFolder.h"

#include "shell/StartupSequence.h"
#include "shell/ui/uStartForm.h"
#include "store/DatabaseBinding.h"
#include "store/uData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

TEST(StartForm, AskingToCreateAMissingFolderNamesItAndTakesTheAnswer)
{
    const QString folder = QStringLiteral("/home/sekretär/Rogain 2026");
    for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No}) {
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->button(button)->click();
        });
        EXPECT_EQ(TfStartForm::askCreateFolder(folder), button == QMessageBox::Yes);
        EXPECT_EQ(text, QStringLiteral("The event folder /home/sekretär/Rogain 2026 does not exist. Create it as a new event?"));
    }
}

TEST(StartForm, AFolderBoundByAnAddressThatNoLongerReadsIsLeftOnlyWhenTheOperatorSaysSo)
{
    QTemporaryDir bound;
    writeFile(DatabaseBindingFileName(folderOf(bound)), "postgresql://desk:secret@server/rogaine\n");
    TfStartForm form(bound.path());
    form.show();
    EXPECT_EQ(form.findChild<QComboBox *>(QStringLiteral("cbDatabase"))->currentIndex(), 0);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked = box->text();
            box->button(answer)->click();
        });
        form.accept();
        EXPECT_TRUE(asked.contains(QLatin1String("password"))) << asked.toStdString();
        EXPECT_FALSE(asked.contains(QLatin1String("secret"))) << asked.toStdString();
        EXPECT_EQ(form.isVisible(), answer == QMessageBox::No);
        EXPECT_EQ(form.database().has_value(), answer == QMessageBox::Yes);
    }
    EXPECT_TRUE(QFile::exists(DatabaseBindingFileName(folderOf(bound)))) << "the window itself unbinds nothing";
}

TEST(StartForm, OffersTheFoldersOwnFileOrAServerDatabaseCheckedByConnecting)
{
    SKIP_WITHOUT_POSTGRES();
    const db::DatabaseAddress server = PostgresCluster::instance()->newDatabase();
    QTemporaryDir own, bound;
    BindEventToServer(folderOf(bound), server);

    TfStartForm form(own.path());
    auto *engine = form.findChild<QComboBox *>(QStringLiteral("cbDatabase"));
    auto *address = form.findChild<QLineEdit *>(QStringLiteral("eServerAddress"));
    auto *folder = form.findChild<QLineEdit *>(QStringLiteral("eEventDir"));
    ASSERT_TRUE(engine && address && folder);
    form.show();
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_FALSE(address->isEnabled());
    // A folder bound to a server shows its address.
    folder->clear();
    QTest::keyClicks(folder, bound.path());
    EXPECT_EQ(engine->currentIndex(), 1);
    EXPECT_EQ(address->text(), server.url());

    // A server that is not there: told, naming it, and the window stays.
    QTemporaryDir nowhere;
    db::DatabaseAddress missing = server;
    missing.host = nowhere.path();
    address->setText(missing.url());
    QString told;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        told = box->text();
        box->accept();
    });
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(told.contains(nowhere.path())) << told.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.database());

    address->setText(server.url());
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_TRUE(form.database());
    EXPECT_EQ(*form.database(), server);

    // The choice is bound as db use binds it; the folder's own file again unbinds it.
    QTemporaryDir program;
    const QString chosen = folderOf(own);
    for (const db::DatabaseAddress &database : {server, db::DatabaseAddress::sqliteFile(QString())}) {
        StartupSequence::settle(ProgramFiles::inProgramDirectory(folderOf(program)), {}, [&](const QString &) {
            return StartWindowAnswer{chosen, true, database};
        });
        EXPECT_EQ(EventDatabaseAddress(chosen), database.engine == db::Engine::PostgreSQL
                                                    ? server
                                                    : db::DatabaseAddress::sqliteFile(TdmData::databaseFileName(chosen)));
    }
}
