#include "qt/QtLineEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace forms::qt {

namespace {

native::FocusCause CauseOf(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::MouseFocusReason:
            return native::FocusCause::Mouse;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return native::FocusCause::Keyboard;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return native::FocusCause::Activation;
        default:
            return native::FocusCause::Program;
    }
}

// QLineEdit's own margins between its contents and its text.
constexpr int kHorizontalMargin = 2, kVerticalMargin = 1;
// QTextLayout's tab stops, every 80 pixels from the start of the line.
constexpr double kTabStop = 80;
// Characters laid out beyond each edge of the shown part, so that a glyph
// that overhangs its cell is drawn whole.
constexpr qsizetype kOverhang = 8;

// What the line edit shows for a character: it draws control characters and
// line and paragraph separators as spaces, not as boxes.
QChar Shown(QChar c) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x09) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator ||
        u == QChar::ObjectReplacementCharacter) {
        return QChar(u' ');
    }
    return c;
}

// Whether a cursor may stand before text[i]: not inside a surrogate pair,
// nor between a character and its combining marks.
bool StartsCluster(const QString& text, qsizetype i) {
    if (i <= 0 || i >= text.size()) return true;
    const QChar c = text[i];
    if (c.isLowSurrogate() && text[i - 1].isHighSurrogate()) return false;
    const auto category = c.category();
    return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
           category != QChar::Mark_Enclosing;
}

}  // namespace

// The left edge of each character in the whole line, without laying the
// line out: each character's width, measured once, summed by blocks, so
// that a position costs at most a block's sum and a changed text one pass.
class LineEdit::Widths {
public:
    explicit Widths(const QFont& font) : metrics_(font), table_(0x10000, -1.0f) {}

    void Forget() { blocks_.clear(); }

    // The left edge of text[index].
    double X(const QString& text, qsizetype index) {
        Build(text);
        index = std::clamp<qsizetype>(index, 0, text.size());
        const qsizetype block = index / kBlock;
        double x = blocks_[std::size_t(block)];
        for (qsizetype i = block * kBlock; i < index; ++i) x += Advance(text, i, x);
        return x;
    }

    // The character whose cell holds x: the last index whose left edge is
    // at most x (0 before the line, the text's size after it).
    qsizetype IndexAt(const QString& text, double x) {
        Build(text);
        if (x <= 0) return 0;
        if (x >= blocks_.back()) return text.size();
        const auto after = std::upper_bound(blocks_.begin(), blocks_.end() - 1, x);
        const qsizetype block = qsizetype(after - blocks_.begin()) - 1;
        qsizetype i = block * kBlock;
        double left = blocks_[std::size_t(block)];
        while (i < text.size()) {
            const double width = Advance(text, i, left);
            if (left + width > x) break;
            left += width;
            ++i;
        }
        return i;
    }

private:
    static constexpr qsizetype kBlock = 1024;

    // The width of text[i], whose left edge is at x: a tab reaches the next
    // tab stop of the whole line.
    double Advance(const QString& text, qsizetype i, double x) {
        const QChar c = text[i];
        if (c == u'\t') return (std::floor(x / kTabStop) + 1) * kTabStop - x;
        if (c.isSurrogate()) {
            // A pair's width counts at its first half; a half alone is
            // drawn as a box of its own.
            if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) return 0;
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                return metrics_.horizontalAdvance(text.sliced(i, 2));
        }
        float& width = table_[Shown(c).unicode()];
        if (width < 0) width = float(metrics_.horizontalAdvance(QString(Shown(c))));
        return width;
    }

    // The sums for `text`, kept while it is the text they were made for:
    // Qt tells of a moved caret while undo and redo change the text, before
    // it tells of the change, and an input method then asks where the caret
    // is in the new text. The text is known by its characters' place and
    // its length, not held: held, it would make the field copy the whole
    // text at each key.
    void Build(const QString& text) {
        if (!blocks_.empty() && text.constData() == measured_ && text.size() == measuredSize_)
            return;
        blocks_.clear();
        measured_ = text.constData();
        measuredSize_ = text.size();
        blocks_.reserve(std::size_t(text.size() / kBlock + 2));
        double x = 0;
        blocks_.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            x += Advance(text, i, x);
            if ((i + 1) % kBlock == 0) blocks_.push_back(x);
        }
        // The whole line's width closes the table (a text of whole blocks
        // has it already as its last block's start).
        if (text.size() % kBlock != 0 || text.isEmpty()) blocks_.push_back(x);
    }

    QFontMetricsF metrics_;
    // Widths by UTF-16 code unit, exact as Qt's 1/64 pixel units are; -1
    // until measured.
    std::vector<float> table_;
    // The left edge of every kBlock-th character, and last the line's width,
    // for the text measured.
    std::vector<double> blocks_;
    const QChar* measured_ = nullptr;
    qsizetype measuredSize_ = 0;
};

// The part of the line laid out: text[start, end), starting at `left` in the
// whole line, with the input method's composition at the caret.
struct LineEdit::Visible {
    qsizetype start = 0, end = 0;
    double left = 0;
    qsizetype preeditAt = -1, preeditLength = 0;  // in the layout's text
    std::unique_ptr<QTextLayout> layout;

    QTextLine Line() const { return layout->lineAt(0); }

    // A position in the layout (which counts the composition) as one in
    // the whole text (which does not).
    qsizetype ToText(qsizetype at) const {
        if (preeditAt >= 0 && at > preeditAt)
            at = at <= preeditAt + preeditLength ? preeditAt : at - preeditLength;
        return start + at;
    }
};

// QLineEdit's accessibility interface on its public API: what screen
// readers, magnifiers and dictation read and write, the same as Qt's own,
// but the geometry of what the field shows.
class LineEdit::Accessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
    explicit Accessible(LineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    static QAccessibleInterface* Make(const QString&, QObject* object) {
        auto* edit = qobject_cast<LineEdit*>(object);
        return edit != nullptr ? new Accessible(edit) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        QString s;
        if (t == QAccessible::Value) {
            if (Edit()->echoMode() == QLineEdit::Normal)
                s = Edit()->text();
            else if (Edit()->echoMode() != QLineEdit::NoEcho)
                s = QString(Edit()->text().size(), u'*');
        }
        if (s.isEmpty()) s = QAccessibleWidget::text(t);
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        Edit()->setText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Edit()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        if (Edit()->echoMode() != QLineEdit::Normal) s.passwordEdit = true;
        s.selectableText = true;
        return s;
    }

    // The text interface, in offsets of the whole text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0) return;
        *start = Edit()->selectionStart();
        *end = *start + int(Edit()->selectedText().size());
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        if (start > end || Edit()->echoMode() != QLineEdit::Normal) return {};
        return Edit()->text().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        if (!Readable(&offset, start, end)) return {};
        return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        if (!Readable(&offset, start, end)) return {};
        return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        if (!Readable(&offset, start, end)) return {};
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int offset) const override {
        const QRect r = Edit()->CharacterRect(offset);
        return r.isEmpty() ? QRect() : QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
    }
    // The character under the point, as the field shows it.
    int offsetAtPoint(const QPoint& point) const override {
        const LineEdit* edit = Edit();
        const QPoint at = edit->mapFromGlobal(point);
        const double inLine = at.x() - (edit->TextRect().x() + kHorizontalMargin) + edit->scroll_;
        const Visible v = edit->Lay(inLine, inLine);
        return int(v.ToText(v.Line().xToCursor(inLine - v.left, QTextLine::CursorOnCharacter)));
    }
    void scrollToSubstring(int start, int end) override {
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }
    // The whole text one run without attributes of its own. A run that
    // ends where it starts (Qt's own line edit answers so) makes Orca read
    // the field on focus from its first character to its last but one:
    // "22" of "220", nothing of "7".
    QString attributes(int offset, int* start, int* end) const override {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
        } else {
            *start = 0;
            *end = count;
        }
        return {};
    }

    // The editable text interface: each edit sets the text whole.
    void deleteText(int start, int end) override {
        Edit()->setText(Edit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        Edit()->setText(Edit()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

private:
    LineEdit* Edit() const { return static_cast<LineEdit*>(widget()); }

    bool Readable(int* offset, int* start, int* end) const {
        if (Edit()->echoMode() != QLineEdit::Normal) {
            *start = *end = -1;
            return false;
        }
        if (*offset == -2) *offset = cursorPosition();
        return true;
    }
};

LineEdit::LineEdit(QWidget* parent, native::ControlEvents& events)
    : QLineEdit(parent), events_(events) {
    static const bool accessible = (QAccessible::installFactory(&Accessible::Make), true);
    (void)accessible;
    // Without a length limit: QLineEdit's own stops at 32,767.
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    QEvent fontChange(QEvent::FontChange);
    changeEvent(&fontChange);
    // Every change of the text, whatever its route, makes the widths
    // measured so far stale; a change or a move of the caret shows the
    // caret at once, and ends a composition Qt has committed itself.
    connect(this, &QLineEdit::textChanged, this, [this] {
        widths_->Forget();
        ForgetPreedit();
        RestartBlink();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        ForgetPreedit();
        RestartBlink();
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] { ForgetPreedit(); });
}

LineEdit::~LineEdit() = default;

void LineEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // A line's width is the sum of its characters' only without
        // shaping (which also kerns; scripts that need shaping keep it):
        // the field then finds a position without laying the line out, and
        // QLineEdit lays its text out in half the time.
        QFont f = font();
        if (!(f.styleStrategy() & QFont::PreferNoShaping)) {
            f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
            setFont(f);  // comes back here with the font as wanted
            return;
        }
        widths_ = std::make_unique<Widths>(f);
    }
    QLineEdit::changeEvent(event);
}

bool LineEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) RestartBlink();
    return QLineEdit::event(event);
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    RestartBlink();
    events_.FocusEntered(CauseOf(event->reason()));
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    blink_.stop();
    QLineEdit::focusOutEvent(event);
    update();
}

void LineEdit::RestartBlink() {
    blinkOn_ = true;
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && period > 0)
        blink_.start(period, this);
    else
        blink_.stop();
    update();
}

void LineEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        blinkOn_ = !blinkOn_;
        update(CaretRect(cursorPosition()));
        return;
    }
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    QLineEdit::timerEvent(event);
}

// Where QLineEdit puts its text: its contents, less the text margins and its
// own horizontal margin.
QRect LineEdit::TextRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return r.marginsRemoved(textMargins());
}

LineEdit::Visible LineEdit::Lay(double from, double to) const {
    const QString whole = text();
    Visible v;
    v.start = std::max<qsizetype>(0, widths_->IndexAt(whole, from) - kOverhang);
    v.end = std::min(whole.size(), widths_->IndexAt(whole, to) + 1 + kOverhang);
    while (!StartsCluster(whole, v.start)) --v.start;
    while (!StartsCluster(whole, v.end)) ++v.end;
    v.left = widths_->X(whole, v.start);
    QString shown = whole.sliced(v.start, v.end - v.start);
    for (QChar& c : shown) c = Shown(c);
    v.layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option = v.layout->textOption();
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    // The whole line's tab stops, where they fall in the part laid out.
    QList<QTextOption::Tab> tabs;
    const double firstTab = kTabStop - std::fmod(v.left, kTabStop);
    const double partWidth = widths_->X(whole, v.end) - v.left;
    for (double at = firstTab; at <= partWidth + kTabStop; at += kTabStop)
        tabs.append(QTextOption::Tab(at, QTextOption::LeftTab));
    option.setTabs(tabs);
    v.layout->setTextOption(option);
    const qsizetype caret = cursorPosition();
    if (!preedit_.isEmpty() && caret >= v.start && caret <= v.end) {
        v.preeditAt = caret - v.start;
        v.preeditLength = preedit_.size();
        v.layout->setPreeditArea(int(v.preeditAt), preedit_);
        QList<QTextLayout::FormatRange> formats;
        for (QTextLayout::FormatRange range : preeditFormats_) {
            range.start += int(v.preeditAt);
            formats.append(range);
        }
        v.layout->setFormats(formats);
    }
    v.layout->beginLayout();
    v.layout->createLine();
    v.layout->endLayout();
    return v;
}

// The position a point at x (in the field) stands for, as QLineEdit maps it:
// the cursor position nearest to it in the whole line, scrolled as last
// drawn.
int LineEdit::PositionAt(int x) const {
    const double inLine = x - (TextRect().x() + kHorizontalMargin) + scroll_;
    const Visible v = Lay(inLine, inLine);
    const int at = v.Line().xToCursor(inLine - v.left, QTextLine::CursorBetweenCharacters);
    return int(v.ToText(at));
}

// QLineEdit's rectangle for the caret at `position`: the caret with room
// around it, as it tells input methods and repaints.
QRect LineEdit::CaretRect(int position) const {
    const QRect r = TextRect();
    QFontMetricsF metrics(font());
    const QString whole = text();
    double x = widths_->X(whole, position);
    if (!preedit_.isEmpty() && position == cursorPosition())
        x += metrics.horizontalAdvance(preedit_.left(preeditCursor_));
    const int cix = qRound(x);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    const int height = QFontMetrics(font()).height() + 1;
    const int left = r.x() + kHorizontalMargin - qRound(scroll_);
    const int top = r.y() + (r.height() - QFontMetrics(font()).height() + 1) / 2;
    return QRect(cix - 5 + left, top, width + 9, height);
}

// Where the character at `position` stands in the field: its cell, as tall
// as a line of the font; empty past the end.
QRect LineEdit::CharacterRect(int position) const {
    const QString whole = text();
    if (position < 0 || position >= whole.size()) return {};
    const QRect r = TextRect();
    const int left = r.x() + kHorizontalMargin - qRound(scroll_);
    const double x = widths_->X(whole, position), next = widths_->X(whole, position + 1);
    const QFontMetrics fm(font());
    const int top = r.y() + (r.height() - fm.height() + 1) / 2;
    return QRect(left + qRound(x), top, std::max(1, qRound(next) - qRound(x)), fm.height());
}

void LineEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect r = TextRect();
    p.setClipRect(r);

    const QString whole = text();
    const QFontMetrics fm(font());
    const QFontMetricsF metrics(font());
    const int width = r.width() - 2 * kHorizontalMargin;
    const Qt::Alignment va = QStyle::visualAlignment(layoutDirection(), alignment());

    if (whole.isEmpty() && preedit_.isEmpty() && !placeholderText().isEmpty() &&
        !((alignment() & Qt::AlignHCenter) && hasFocus())) {
        const QRect lineRect(r.x() + kHorizontalMargin, r.y() + (r.height() - fm.height() + 1) / 2,
                             width, fm.height());
        const Qt::LayoutDirection direction =
            placeholderText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        p.setPen(pal.placeholderText().color());
        p.setLayoutDirection(direction);
        p.drawText(lineRect, QStyle::visualAlignment(direction, alignment()),
                   fm.elidedText(placeholderText(), Qt::ElideRight, lineRect.width()));
        p.setLayoutDirection(layoutDirection());
    }

    // The horizontal scroll, by QLineEdit's own rule: the caret kept in
    // view, moved no further than that, the text's end never left short of
    // the right edge; a text that fits aligned.
    const qsizetype caret = cursorPosition();
    const double preeditWidth = preedit_.isEmpty() ? 0 : metrics.horizontalAdvance(preedit_);
    const double preeditCaret =
        preedit_.isEmpty() ? 0 : metrics.horizontalAdvance(preedit_.left(preeditCursor_));
    const int cix = qRound(widths_->X(whole, caret) + preeditCaret);
    const int widthUsed = qRound(widths_->X(whole, whole.size()) + preeditWidth) + 1;
    int hscroll = qRound(scroll_);
    if (widthUsed <= width) {
        switch (va & ~(Qt::AlignAbsolute | Qt::AlignVertical_Mask)) {
            case Qt::AlignRight:
                hscroll = widthUsed - width + 1;
                break;
            case Qt::AlignHCenter:
                hscroll = (widthUsed - width) / 2;
                break;
            default:
                hscroll = 0;
                break;
        }
    } else if (cix - hscroll >= width) {
        hscroll = cix - width + 1;
    } else if (cix - hscroll < 0 && hscroll < widthUsed) {
        hscroll = cix;
    } else if (widthUsed - hscroll < width) {
        hscroll = widthUsed - width + 1;
    } else {
        hscroll = std::max(0, hscroll);
    }
    // Input methods asked where the caret stands when it moved, before
    // this scroll moved the text under it: they are told again.
    if (hscroll != qRound(scroll_) && QGuiApplication::focusObject() == this) {
        QMetaObject::invokeMethod(
            this,
            [] {
                QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle |
                                                       Qt::ImAnchorRectangle);
            },
            Qt::QueuedConnection);
    }
    scroll_ = hscroll;

    // Only what is on the screen is laid out; its height places the line
    // as QLineEdit places its whole text.
    const Visible v = Lay(hscroll, hscroll + width);
    const int textHeight =
        std::max(fm.boundingRect(v.layout->text() + preedit_).height(), fm.height());
    int top;
    switch (va & Qt::AlignVertical_Mask) {
        case Qt::AlignBottom:
            top = r.y() + r.height() - textHeight - kVerticalMargin;
            break;
        case Qt::AlignTop:
            top = r.y() + kVerticalMargin;
            break;
        default:
            top = r.y() + (r.height() - textHeight + 1) / 2;
            break;
    }
    const QTextLine line = v.Line();
    const QPointF at(r.x() + kHorizontalMargin - hscroll + v.left,
                     top - (qRound(line.ascent()) - fm.ascent()));

    p.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const qsizetype from = std::max<qsizetype>(selectionStart(), v.start);
        const qsizetype to = std::min<qsizetype>(selectionEnd(), v.end);
        if (from < to) {
            QTextLayout::FormatRange selected;
            selected.start = int(from - v.start);
            selected.length = int(to - from);
            selected.format.setBackground(pal.brush(QPalette::Highlight));
            selected.format.setForeground(pal.brush(QPalette::HighlightedText));
            selections.append(selected);
        }
    }
    v.layout->draw(&p, at, selections, r);

    const bool caretShown =
        (hasFocus() || dropCaret_) && !isReadOnly() && blinkOn_ && !preeditHidesCaret_ &&
        (!hasSelectedText() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this));
    if (caretShown && caret >= v.start && caret <= v.end) {
        const int inLayout = int(caret - v.start) + (v.preeditAt >= 0 ? preeditCursor_ : 0);
        v.layout->drawCursor(&p, at, inLayout,
                             style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
    }
}

// QLineEdit's move of the cursor to `position`, the selection extended from
// its anchor when `mark`. (Its own marked move also ends the undo step
// being typed, which the edit that replaces a selection does anyway, and
// lays the whole text out again, which setting the selection does not.)
void LineEdit::MoveCursor(int position, bool mark) {
    if (!mark) {
        setCursorPosition(position);
        return;
    }
    const int caret = cursorPosition();
    if (position == caret) return;
    int anchor = caret;
    if (hasSelectedText()) anchor = caret == selectionStart() ? selectionEnd() : selectionStart();
    setSelection(anchor, position - anchor);
}

void LineEdit::mousePressEvent(QMouseEvent* event) {
    // A composition and a drag of the selection are QLineEdit's own.
    if (!preedit_.isEmpty() || dragEnabled()) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    pressedAt_ = event->position().toPoint();
    if (event->button() == Qt::RightButton) return;
    if (tripleClick_.isActive() &&
        (pressedAt_ - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    MoveCursor(PositionAt(pressedAt_.x()), event->modifiers() & Qt::ShiftModifier);
}

void LineEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!preedit_.isEmpty() || dragEnabled()) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    // Far below or above the field, the selection runs to an end at once.
    const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
    const bool toEnd = at.y() > pressedAt_.y() + threshold;
    const bool toStart = at.y() + threshold < pressedAt_.y();
    if (threshold > 0 && (toEnd || toStart)) {
        if (toEnd == (layoutDirection() == Qt::RightToLeft))
            home(true);
        else
            end(true);
        return;
    }
    MoveCursor(PositionAt(at.x()), true);
}

void LineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!preedit_.isEmpty() || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer, less the spaces after it, as QLineEdit
    // selects it: from the word's start before the next character to the
    // next word's start.
    const int position = PositionAt(event->position().toPoint().x());
    const QString whole = text();
    setCursorPosition(std::min<int>(position + 1, int(whole.size())));
    cursorWordBackward(false);
    const int start = cursorPosition();
    cursorWordForward(false);
    int end = cursorPosition();
    while (end > position && whole[end - 1].isSpace()) --end;
    setCursorPosition(start);
    MoveCursor(end, true);
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickAt_ = event->position().toPoint();
}

void LineEdit::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void LineEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!isReadOnly() && event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->acceptProposedAction();
        setCursorPosition(PositionAt(event->position().toPoint().x()));
        dropCaret_ = true;
        update();
    }
}

void LineEdit::dragLeaveEvent(QDragLeaveEvent* event) {
    dropCaret_ = false;
    QLineEdit::dragLeaveEvent(event);
    update();
}

void LineEdit::dropEvent(QDropEvent* event) {
    dropCaret_ = false;
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull() || isReadOnly()) return;
    if (event->source() == this && event->dropAction() == Qt::CopyAction) deselect();
    const int at = PositionAt(event->position().toPoint().x());
    const int oldStart = selectionStart(), oldEnd = selectionEnd();
    setCursorPosition(at);
    event->acceptProposedAction();
    insert(dropped);
    if (event->source() == this) {
        const int length = int(dropped.size());
        if (event->dropAction() == Qt::MoveAction) {
            if (at > oldStart && at <= oldEnd)
                setSelection(oldStart, length);
            else if (at > oldEnd)
                setSelection(at - length, length);
            else
                setSelection(at, length);
        } else {
            setSelection(at, length);
        }
    }
}

void LineEdit::inputMethodEvent(QInputMethodEvent* event) {
    inInputMethod_ = true;
    QLineEdit::inputMethodEvent(event);
    inInputMethod_ = false;
    if (!event->isAccepted() || isReadOnly()) return;
    preedit_ = event->preeditString();
    // The caret after the composition, unless the input method places it.
    preeditCursor_ = int(preedit_.size());
    preeditHidesCaret_ = false;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = a.start;
            preeditHidesCaret_ = a.length == 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid()) {
                QTextLayout::FormatRange range;
                range.start = a.start;
                range.length = a.length;
                range.format = format;
                preeditFormats_.append(range);
            }
        }
    }
    if (preedit_.isEmpty()) preeditHidesCaret_ = false;
    update();
}

void LineEdit::ForgetPreedit() {
    // Qt commits a composition itself when the caret, the selection or the
    // text changes otherwise than by the input method.
    if (inInputMethod_ || preedit_.isEmpty()) return;
    preedit_.clear();
    preeditFormats_.clear();
    preeditCursor_ = 0;
    preeditHidesCaret_ = false;
}

QVariant LineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImCursorRectangle:
            return CaretRect(cursorPosition());
        case Qt::ImAnchorRectangle: {
            if (!hasSelectedText()) return CaretRect(cursorPosition());
            const int caret = cursorPosition();
            return CaretRect(caret == selectionStart() ? selectionEnd() : selectionStart());
        }
        default:
            return QLineEdit::inputMethodQuery(query);
    }
}

QVariant LineEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
    const QPointF at = argument.toPointF();
    if (at.isNull()) return inputMethodQuery(query);
    switch (query) {
        case Qt::ImCursorPosition:
        case Qt::ImAbsolutePosition:
            return PositionAt(int(at.x()));
        case Qt::ImTextBeforeCursor:
            return text().left(PositionAt(int(at.x())));
        case Qt::ImTextAfterCursor:
            return text().mid(PositionAt(int(at.x())));
        default:
            return QLineEdit::inputMethodQuery(query, argument);
    }
}

}  // namespace forms::qt
