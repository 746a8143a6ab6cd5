// The keeper picker (tKeeper), also the picker of an asset's user. Besides the
// paired lists it offers a type-ahead by pinyin initials: letters typed into the
// name list open the list at the first keeper whose initials begin with them, and
// Enter chooses that keeper. The typed letters are forgotten three to four seconds
// after the last key.
#pragma once

#include "controls/ComboPicker.h"
#include "controls/PinyinTypeAhead.h"

#include <memory>

namespace temvora {

class TickSource;

class uclKeeperSelect : public ComboPicker {
    Q_OBJECT

public:
    explicit uclKeeperSelect(QWidget* parent = nullptr);
    ~uclKeeperSelect() override;

    // The pinyin initials of a text (see PinyinInitials).
    QString GetPy(const QString& text) const;

    // --- type-ahead state ---------------------------------------------------------
    // Initials of every entry of the name list, the blank entry included.
    const QStringList& PyIndex() const { return typeAhead_.pyIndex(); }
    const QString& TypedKeys() const { return typeAhead_.typedKeys(); }
    int IdleTicks() const { return typeAhead_.idleTicks(); }
    // Index of the last type-ahead match, -1 before the first (also kept as decimal
    // text in the name list's "Tag").
    int lastMatch() const { return typeAhead_.lastMatch(); }

    // Replaces the one-second clock of the type-ahead (tests drive it by hand).
    void setTickSource(std::unique_ptr<TickSource> source);

protected:
    Source source() const override;
    void filled() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyReleased(int qtKey);

    PinyinTypeAhead typeAhead_;
    std::unique_ptr<TickSource> ticks_;
};

} // namespace temvora
