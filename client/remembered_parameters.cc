/*
 * Stores the last-run parameter array of each installation as entry JSON text in QSettings, under
 * a key built from the registry file's absolute path. Reading parses the text back and returns the
 * fallback when the text is missing, unparsable or not shaped as an entry.
 */
#include "client/remembered_parameters.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "host/entry_file.h"
#include "host/entry_shape.h"
#include "platform/registry.h"

namespace qrv {

namespace {

// One key per installation; its path percent-encoded, as a key holds no "/".
QString KeyOf(const QString& installation) {
  // Percent-encoding turns each "/" into %2F, e.g. /opt/a/registry.reg becomes
  // %2Fopt%2Fa%2Fregistry.reg, so the whole path stays one key segment.
  return QStringLiteral("installations/") + QString::fromLatin1(QUrl::toPercentEncoding(installation)) +
         QStringLiteral("/parameters");
}

QSettings Settings() { return QSettings(QStringLiteral("qrv"), QStringLiteral("qrvclient")); }

}  // namespace

QString CurrentInstallation() {
  return QFileInfo(QString::fromStdString(RegistryFilePath())).absoluteFilePath();
}

Variant RememberedParameters(const QString& installation, const Variant& fallback) {
  const QString text = Settings().value(KeyOf(installation)).toString();
  if (text.isEmpty()) return fallback;
  try {
    Variant params = ParseEntry(text.toStdString());
    if (EntryShapeProblem(params).empty()) return params;
  } catch (const std::exception&) {
  }
  return fallback;
}

void RememberParameters(const QString& installation, const Variant& params) {
  QSettings settings(QStringLiteral("qrv"), QStringLiteral("qrvclient"));
  try {
    settings.setValue(KeyOf(installation), QString::fromStdString(EntryJson(params)));
  } catch (const std::exception&) {
    // Not an entry: nothing to offer next time.
    settings.remove(KeyOf(installation));
  }
}

}  // namespace qrv
