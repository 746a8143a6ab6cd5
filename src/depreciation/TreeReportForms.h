// The four node-report forms on the report tree frame: the depreciation table
// "固定资产折旧计算表", the monthly and yearly change reports "资产分类月报" and
// "资产分类年报", and the increase and decrease report "固定资产增减变动表". Each
// holds its period controls, lays out its grid (and the print preview's grid) and
// prints the period its rows were computed for.
#pragma once

#include "depreciation/ReportTreeFrame.h"

class QComboBox;
class QDateEdit;
class QLabel;

namespace temvora {

class frm_Rpt_Balance : public ReportTreeFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_Balance(QWidget* parent = nullptr);
    QComboBox* cmbYear = nullptr;   // 1930 .. 2100
    QComboBox* cmbMonth = nullptr;  // "01" .. "12"
    QString period() const { return period_; }
    // The period of the rows shown ("" before the first build).
    QString builtPeriod() const { return built_; }
    static void LayoutDepreciationGrid(SpreadGrid& grid, bool keepRows);

protected:
    void nodeClicked(const QString& key, const QString& idPath) override;
    void toolbarClicked(const QString& key) override;

private:
    QString period_;
    QString built_;
};

// The monthly change report and, with a year in place of the month range, the
// yearly one: one class, two members.
class frm_Rpt_AssetDetailMonth : public ReportTreeFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_AssetDetailMonth(QWidget* parent = nullptr);
    QDateEdit* DTPicker1 = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QLabel* Label3 = nullptr;
    static void BuildMovementHeader(SpreadGrid& grid, bool keepRows);
    // "统计年月：" (English "YearMonth") + the built range + 30 spaces.
    QString printHeaderMiddle() const;

protected:
    frm_Rpt_AssetDetailMonth(ReportTreeMember member, QWidget* parent);
    void nodeClicked(const QString& key, const QString& idPath) override;
    void toolbarClicked(const QString& key) override;
    // The start and end month of the next build.
    virtual QDate startMonth() const;
    virtual QDate endMonth() const;
    virtual QString headerMiddle(const QDate& start, const QDate& end) const;
    QString printTitle_;

private:
    QDate builtStart_, builtEnd_;
};

class frm_Rpt_AssetDetailYear : public frm_Rpt_AssetDetailMonth {
    Q_OBJECT
public:
    explicit frm_Rpt_AssetDetailYear(QWidget* parent = nullptr);
    QComboBox* cmbfYear = nullptr; // 1950 .. 2100

protected:
    QDate startMonth() const override;
    QDate endMonth() const override;
    QString headerMiddle(const QDate& start, const QDate& end) const override;
};

class frm_Rpt_AssetAddDecReport : public ReportTreeFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_AssetAddDecReport(QWidget* parent = nullptr);
    QDateEdit* DTPicker1 = nullptr;
    static void BuildAddDecHeader(SpreadGrid& grid, bool keepRows);
    QString printHeaderMiddle() const;

protected:
    void nodeClicked(const QString& key, const QString& idPath) override;
    void toolbarClicked(const QString& key) override;

private:
    QDate built_;
};

} // namespace temvora
