// The waiting panel: a title line only, shown around long loads and exports
// (hosts write texts such as the export notice into it).
#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace temvora {

class uclProgressOnlyCaption : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit uclProgressOnlyCaption(QWidget* parent = nullptr);
    ~uclProgressOnlyCaption() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    void Refresh() {}
    // Shows the panel with a caption in the middle of its parent, above the rest.
    void showCentred(const QString& caption);

    // --- stored only --------------------------------------------------------------
    quint32 BackColor = 0;
    quint32 ForeColor = 0;
    bool Enabled = false;
    int BackStyle = 0;
    int BorderStyle = 0;

    QLabel* title() const { return lblTitle_; }
    QSize sizeHint() const override;

private:
    QFrame* picture_;
    QLabel* lblTitle_;
};

} // namespace temvora
