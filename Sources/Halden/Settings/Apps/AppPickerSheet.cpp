#include "Halden/Settings/Apps/AppPickerSheet.h"

#include "CommandPalette/AppEnumerator.h"
#include "Halden/Settings/Apps/AppIconView.h"
#include "HaldenCore/UI/Icons/ApplicationIcons.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 44;
constexpr qreal iconSide = 28;

// One application: icon, title over the optional subtitle; the whole row is the button.
class AppRowDelegate : public QStyledItemDelegate {
public:
    explicit AppRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return {option.rect.width(), rowHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QPainterPath hover;
            hover.addRoundedRect(r.adjusted(6, 1, -6, -1), 8, 8);
            p->fillPath(hover, QNColors::surfaceHover(m_view));
        }
        qreal x = r.left() + 16;
        const qreal mid = r.center().y();
        const QRectF square(x, mid - iconSide / 2, iconSide, iconSide);
        const QVariant iconName = index.data(AppPickerListModel::iconNameRole);
        if (iconName.isValid()) AppIconView::paint(*p, square, ApplicationIcons::fromEntryIcon(iconName.toString()), m_view);
        else AppIconView::paint(*p, square, index.data(AppPickerListModel::bundleIdRole).toString(), m_view);
        x += iconSide + 10;
        const qreal width = std::max<qreal>(0, r.right() - 16 - x);
        const QFont titleFont = QNFonts::system(13);
        const QFont captionFont = QNFonts::system(11);
        const QVariant subtitle = index.data(AppPickerListModel::subtitleRole);
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal captionHeight = subtitle.isValid() ? QFontMetricsF(captionFont).height() + 1 : 0;
        const qreal top = mid - (titleHeight + captionHeight) / 2;
        p->setFont(titleFont);
        p->setPen(QNColors::text(m_view));
        p->drawText(QRectF(x, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(width)));
        if (subtitle.isValid()) {
            p->setFont(captionFont);
            p->setPen(QNColors::textMuted(m_view));
            p->drawText(QRectF(x, top + titleHeight + 1, width, captionHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(subtitle.toString(), Qt::ElideRight, int(width)));
        }
        p->restore();
    }

private:
    QWidget* m_view;
};

// A plain text button in the muted colour, with an optional symbol before the text.
class MutedTextButton : public QNButton {
public:
    MutedTextButton(const QString& text, const QString& symbol, qreal size) : m_symbol(symbol) {
        setText(text);
        setFont(QNFonts::system(size));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int symbolWidth = m_symbol.isEmpty() ? 0 : fm.height() + 5;
        return {symbolWidth + fm.horizontalAdvance(text()) + 2, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = QNColors::textMuted(this);
        if (isDown()) c.setAlphaF(c.alphaF() * 0.6f);
        qreal x = 0;
        if (!m_symbol.isEmpty()) {
            const qreal side = fontMetrics().height() - 2;
            SymbolIcons::paint(p, QRectF(0, (height() - side) / 2, side, side), m_symbol, side, c);
            x = side + 5;
        }
        p.setFont(font());
        p.setPen(c);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (hasFocus()) {
            p.setPen(QPen(QNColors::accent(this), 1));
            p.drawLine(QPointF(x, height() - 1.5), QPointF(width(), height() - 1.5));
        }
    }

private:
    QString m_symbol;
};

QListView* plainList() {
    auto* list = new QListView;
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->setMinimumHeight(300);
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}

AppPickerSheet::Environment standardEnvironment() {
    AppPickerSheet::Environment env;
    const std::shared_ptr<ApplicationCatalogue> catalogue = PlatformRegistry::shared().get<ApplicationCatalogue>();
    const std::shared_ptr<ApplicationWindows> windows = PlatformRegistry::shared().get<ApplicationWindows>();
    env.scan = [catalogue, windows] { return AppEnumerator::scan(catalogue.get(), windows.get()); };
    env.iconNames = [catalogue] {
        QHash<QString, QString> names;
        if (catalogue)
            for (const InstalledApplication& app : catalogue->applications())
                if (!app.iconName.isEmpty()) names.insert(app.id, app.iconName);
        return names;
    };
    env.chooseDesktopFile = [](QWidget* parent, std::function<void(std::optional<QString>)> done) {
        auto* dialog = new QFileDialog(parent, QStringLiteral("Choose Application"), QStringLiteral("/usr/share/applications"),
                                       QStringLiteral("Desktop entries (*.desktop)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList files = dialog->selectedFiles();
            done(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
        });
        dialog->open();
    };
    env.installedEntry = &AppPickerSheet::installedEntryFor;
    env.alert = [](QWidget* parent, const QString& message, const QString& informative) {
        QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent);
        box.setInformativeText(informative);
        box.exec();
    };
    return env;
}

} // namespace

std::optional<InstalledApplication> AppPickerSheet::installedEntryFor(const QString& path) {
    const QFileInfo file(path);
    if (file.suffix() != QLatin1String("desktop") || !file.isFile()) return std::nullopt;
    const std::shared_ptr<Workspace> workspace = PlatformRegistry::shared().get<Workspace>();
    if (!workspace) return std::nullopt;
    // Installed means the desktop finds this very file under the file's name.
    const QString id = file.fileName();
    const std::optional<QString> location = workspace->applicationLocation(id);
    if (!location || QFileInfo(*location).canonicalFilePath() != file.canonicalFilePath()) return std::nullopt;
    InstalledApplication app = workspace->application(id).value_or(InstalledApplication{id, {}, {}, {}});
    if (app.name.isEmpty()) app.name = file.completeBaseName();
    app.id = id;
    return app;
}

AppPickerSheet::AppPickerSheet(OnSelect onSelect, QWidget* parent) : AppPickerSheet(std::move(onSelect), Environment{}, parent) {}

AppPickerSheet::AppPickerSheet(OnSelect onSelect, Environment environment, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_environment(std::move(environment)), m_model(new AppPickerListModel(this)) {
    if (!m_environment.scan || !m_environment.iconNames || !m_environment.chooseDesktopFile || !m_environment.installedEntry ||
        !m_environment.alert) {
        const Environment standard = standardEnvironment();
        if (!m_environment.scan) m_environment.scan = standard.scan;
        if (!m_environment.iconNames) m_environment.iconNames = standard.iconNames;
        if (!m_environment.chooseDesktopFile) m_environment.chooseDesktopFile = standard.chooseDesktopFile;
        if (!m_environment.installedEntry) m_environment.installedEntry = standard.installedEntry;
        if (!m_environment.alert) m_environment.alert = standard.alert;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QNLabel(QStringLiteral("Choose App"), QNFonts::system(15, QFont::DemiBold), QNColors::text);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 14, 0, 14);
    column->addWidget(title);
    column->addWidget(new QNDivider);

    auto* searchBar = new QWidget;
    auto* searchLine = new QHBoxLayout(searchBar);
    searchLine->setContentsMargins(16, 10, 16, 10);
    searchLine->setSpacing(8);
    searchLine->addWidget(new QNRowIcon(QStringLiteral("magnifyingglass"), QNColors::textMuted));
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search apps…"));
    m_search->setAccessibleName(QStringLiteral("Search Apps"));
    m_search->setFont(QNFonts::system(15));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchLine->addWidget(m_search, 1);
    m_clear = new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 14, QNColors::textDim);
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setVisible(false);
    searchLine->addWidget(m_clear);
    column->addWidget(searchBar);
    column->addWidget(new QNDivider);

    m_list = plainList();
    m_list->setAccessibleName(QStringLiteral("Applications"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AppRowDelegate(m_list));
    column->addWidget(m_list, 1);
    column->addWidget(new QNDivider);

    auto* bottomBar = new QWidget;
    auto* bottomLine = new QHBoxLayout(bottomBar);
    bottomLine->setContentsMargins(16, 10, 16, 10);
    m_browse = new MutedTextButton(QStringLiteral("App not found…"), QStringLiteral("folder"), 12);
    m_cancel = new MutedTextButton(QStringLiteral("Cancel"), QString(), 13);
    bottomLine->addWidget(m_browse);
    bottomLine->addStretch(1);
    bottomLine->addWidget(m_cancel);
    column->addWidget(bottomBar);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty()); // the raw text: spaces alone show it too
        m_model->setQuery(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    connect(m_browse, &QAbstractButton::clicked, this, &AppPickerSheet::browseForApp);
    connect(m_cancel, &QAbstractButton::clicked, this, &AppPickerSheet::dismiss);
    startScan();
}

void AppPickerSheet::startScan() {
    QPointer<AppPickerSheet> self(this);
    auto scan = m_environment.scan;
    auto iconNames = m_environment.iconNames;
    QThreadPool::globalInstance()->start([self, scan, iconNames] {
        QList<CommandItem> items = scan();
        QList<AppPicker::Entry> entries = AppPicker::prepare(std::move(items), iconNames());
        // A page closed meanwhile drops the list.
        QMetaObject::invokeMethod(qApp, [self, entries = std::move(entries)]() mutable {
            if (!self) return;
            self->m_model->setEntries(std::move(entries));
            Q_EMIT self->loaded();
        }, Qt::QueuedConnection);
    });
}

void AppPickerSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_focused) return;
    m_focused = true;
    m_search->setFocus(Qt::OtherFocusReason);
}

void AppPickerSheet::selectRow(int row) {
    if (m_done || row < 0 || row >= m_model->rowCount()) return;
    const CommandItem& item = m_model->itemAt(row);
    const std::optional<QString> id = AppPicker::identifier(item);
    if (id) choose(item.title, *id);
    else dismiss();
}

void AppPickerSheet::browseForApp() {
    if (m_done) return;
    QPointer<AppPickerSheet> self(this);
    m_environment.chooseDesktopFile(this, [self](std::optional<QString> path) {
        if (!self || !path || self->m_done) return;
        if (const std::optional<InstalledApplication> app = self->m_environment.installedEntry(*path)) {
            self->choose(app->name, app->id);
            return;
        }
        self->m_environment.alert(self, QStringLiteral("Can't Add ") + QFileInfo(*path).fileName(),
                                  QStringLiteral("This file is not an installed application's desktop entry."));
    });
}

void AppPickerSheet::choose(const QString& name, const QString& bundleId) {
    if (m_done) return;
    m_done = true;
    if (m_onSelect) m_onSelect(name, bundleId);
    qnSheetDismiss(this)();
}

void AppPickerSheet::dismiss() {
    m_done = true;
    qnSheetDismiss(this)();
}
