#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace vel {

namespace {

// A field and the label in front of it.
struct LabelledField {
    const char* Label;
    const char* Field;
};

constexpr LabelledField kLabelledFields[] = {
    {"LabelProjects", "ProjectList"}, {"LabelPreviousSessions", "GridSessions"},
    {"LabelName", "EditName"},        {"LabelBegin", "EditBegin"},
    {"LabelLength", "EditLength"},
};

// A control with no label of its own, and what it is called.
struct NamedControl {
    const char* Control;
    const char* Name;
};

constexpr NamedControl kNamedControls[] = {
    {"MemoAbout", "About Veltrum"},
    {"TotalsTable", "Totals"},
};

QString WithoutMnemonic(QString text) {
    // "&&" is a shown "&"; a lone "&" marks the access key.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

}  // namespace

void NameControls(QWidget& form) {
    for (const LabelledField& pair : kLabelledFields) {
        auto* label = form.findChild<QLabel*>(QLatin1String(pair.Label));
        auto* field = form.findChild<QWidget*>(QLatin1String(pair.Field));
        if (!label || !field) continue;
        label->setBuddy(field);
        field->setAccessibleName(WithoutMnemonic(label->text()));
    }
    for (const NamedControl& named : kNamedControls) {
        if (auto* control = form.findChild<QWidget*>(QLatin1String(named.Control)))
            control->setAccessibleName(QString::fromLatin1(named.Name));
    }
    // The away minutes follow the check box that asks for them, "minutes" after them.
    auto* away = form.findChild<QAbstractButton*>(QStringLiteral("CBAskWhenAway"));
    auto* minutes = form.findChild<QWidget*>(QStringLiteral("EditAwayMinutes"));
    auto* unit = form.findChild<QLabel*>(QStringLiteral("LabelAwayMinutes"));
    if (away && minutes) {
        minutes->setAccessibleName(WithoutMnemonic(away->text()));
        if (unit) minutes->setAccessibleDescription(unit->text());
    }
}

}  // namespace vel
