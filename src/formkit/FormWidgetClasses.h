// The widget classes the forms' headers name, declared once: a header that only
// holds pointers to its controls includes this instead of keeping a list of its
// own (as <iosfwd> serves the streams). A form's source includes the classes it
// uses.
#pragma once

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace temvora {

class SpreadGrid;

} // namespace temvora
