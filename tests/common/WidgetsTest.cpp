#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/SystemFunctions.h"
#include "common/ui/EnterNavigation.h"
#include "common/ui/Fields.h"
#include "common/ui/Lists.h"
#include "common/ui/PictureBox.h"
#include "common/ui/Prompter.h"

namespace kelvo::test {
namespace {

// A small dialog: date field, amount field, check box, a button.
struct Form {
    QDialog dialog;
    DateField* date = new DateField;
    AmountField* amount = new AmountField;
    QCheckBox* check = new QCheckBox(QStringLiteral("Flag"));
    QPushButton* accept = new QPushButton(QStringLiteral("&Accept"));
    Form() {
        auto* l = new QVBoxLayout(&dialog);
        date->setObjectName(QStringLiteral("txtdteDate"));
        for (QWidget* w : {static_cast<QWidget*>(date), static_cast<QWidget*>(amount),
                           static_cast<QWidget*>(check), static_cast<QWidget*>(accept)}) {
            l->addWidget(w);
        }
        InstallEnterToTab(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
};

TEST(Widgets, DateFieldRewritesOrRefusesOnLeaving) {
    ScriptedPrompter prompts;
    Form f;
    f.date->setFocus();
    f.date->setText("2011-5-3");
    EXPECT_TRUE(f.date->validate());
    EXPECT_EQ(f.date->text(), "2011/05/03");
    f.date->setText("2011/02/30");
    EXPECT_FALSE(f.date->validate());
    EXPECT_EQ(prompts.lastText(), "Invalid Date!");
    EXPECT_EQ(f.date->text(), "2011/02/30");
    f.date->pick(QDate(2012, 1, 9));
    EXPECT_EQ(f.date->text(), "2012/01/09");
    EXPECT_EQ(f.date->pickerButton()->objectName(), "txtdteDatePicker");
}

TEST(Widgets, EnterWalksTheFieldsInTabOrderUpToTheButton) {
    ScriptedPrompter prompts;
    Form f;
    f.date->setFocus();
    f.date->setText("2011/05/03");
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.amount);
    f.amount->setText("1234.5");
    QTest::keyClick(f.amount, Qt::Key_Return);
    EXPECT_EQ(f.amount->text(), "1,234.50");
    EXPECT_EQ(QApplication::focusWidget(), f.check);
    QTest::keyClick(f.check, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.accept);
    EXPECT_TRUE(prompts.records().empty());
}

TEST(Widgets, AmountFieldFormats) {
    AmountField a;
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "0.00"}, {"1500", "1,500.00"}, {"", "0.00"}};
    for (const auto& [in, out] : cases) {
        a.setText(QString::fromLatin1(in));
        a.reformat();
        EXPECT_EQ(a.text(), QString::fromLatin1(out)) << in;
    }
    a.setPlainNumber(true);
    a.setText("1,500.00");
    a.reformat();
    EXPECT_EQ(a.text(), "1500");
    EXPECT_EQ(a.value(), 1500.0);
}

TEST(Widgets, SortableListSortsByTextAndSearchesByPrefix) {
    ScriptedPrompter prompts;
    SortableList list;
    list.setColumns({"Code", "Surname"});
    list.addRow({"00010", "smith"}, 10);
    list.addRow({"00002", "Adams"}, 2);
    list.addRow({"00100", "O'Neill"}, 100);
    list.clickHeading(0);
    EXPECT_EQ(list.columnTexts(0), QStringList({"00002", "00010", "00100"}));
    list.clickHeading(0);
    EXPECT_EQ(list.columnTexts(0), QStringList({"00100", "00010", "00002"}));

    SearchBox box(&list, 1);
    box.field()->setText("SMI");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 10);
    box.field()->setText("o'n");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 100);
    box.field()->setText("Smi ");  // a trailing blank is part of the text compared
    EXPECT_FALSE(box.search());
    EXPECT_EQ(prompts.last().text, "No match found");
    EXPECT_EQ(prompts.last().title, "Search Text Not Found");
    box.field()->setText("");
    EXPECT_TRUE(box.search());
    EXPECT_EQ(list.selectedKey().toInt(), 2);
}

TEST(Widgets, SelectionListTogglesAndJoinsKeys) {
    SelectionList list;
    list.setColumns({"Code", "Name", "Active"});
    list.addRow({"00001", "Alpha", "Yes"}, 1);
    list.addRow({"00002", "Beta", "No"}, 2);
    list.addRow({"00003", "Gamma", "Yes"}, 3);
    EXPECT_EQ(list.headerItem()->text(3), "Selected");
    EXPECT_EQ(list.joinedKeys(), "");
    list.toggle(list.row(1));
    EXPECT_EQ(list.row(1)->text(3), "Yes");
    EXPECT_EQ(list.row(1)->foreground(0).color(), QColor(Qt::blue));
    EXPECT_EQ(list.joinedKeys(), "2");
    list.selectWhere(2, "Yes");
    EXPECT_EQ(list.joinedKeys(), "1,3");
    list.selectAllRows();
    EXPECT_EQ(list.selectedCount(), 3);
    list.deselectAllRows();
    EXPECT_EQ(list.row(0)->foreground(1).color(), QColor(Qt::black));
    EXPECT_EQ(list.joinedKeys(), "");
}

TEST(Widgets, PictureBoxLoadCases) {
    QTemporaryDir dir;
    const QString png = dir.filePath("pic.png");
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));
    const QString fake = dir.filePath("fake.jpg");
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    PictureBox box;
    EXPECT_EQ(box.setPath(png), PictureBox::LoadResult::Loaded);
    EXPECT_TRUE(box.hasPicture());
    EXPECT_EQ(box.setPath(""), PictureBox::LoadResult::Empty);
    EXPECT_EQ(box.setPath(dir.filePath("none.jpg")), PictureBox::LoadResult::Missing);
    EXPECT_EQ(box.setPath(fake), PictureBox::LoadResult::NotAPicture);
    EXPECT_FALSE(box.hasPicture());

    ScriptedPrompter prompts;
    prompts.queueFile(dir.filePath("gone.jpg"));
    box.browseButton()->click();
    EXPECT_EQ(prompts.last().text,
              "An error occured while opening file: " + dir.filePath("gone.jpg"));
    EXPECT_EQ(prompts.last().title, "File not found");
}

}  // namespace
}  // namespace kelvo::test
