#include "prefs/Settings.h"

#include "core/Files.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/TemporaryLeftovers.h"
#include "core/Ticker.h"
#include "docs/StateEntryWriter.h"
#include "docs/TeskRestoreOrder.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupSplit.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "net/BrowserList.h"
#include "net/NetworkSettings.h"
#include "prefs/ApplicationValueHolder.h"
#include "script/RefreshTimeLimit.h"
#include "text/TextBuffer.h"

#include <malloc.h>
#include <mutex>

namespace {

const MarkupNode* section(const MarkupNode* root, TagId tag)
{
    return root ? root->find(tag) : nullptr;
}

// A yes-or-no key of a section read by its name: the names of the Windows program's file have
// tag ids, the keys Nimbrel added since do not. Read like boolAt.
bool boolSetting(const MarkupNode& keys, std::string_view name, bool fallback)
{
    for (const MarkupNode* key = keys.firstChild(); key; key = key->nextSibling()) {
        if (!key->isElement() || key->text() != name)
            continue;
        std::optional<std::string_view> value = key->value();
        return !value || value->empty() ? fallback : *value == "true";
    }
    return fallback;
}

std::string fileNamePart(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Saves off the ticker thread. Settings deleted before the job runs are not saved by it.
class SaveJob final : public Job
{
public:
    explicit SaveJob(std::shared_ptr<Settings::SaveGate> gate)
        : m_gate(std::move(gate))
    { }
    void run() override
    {
        {
            std::lock_guard guard(m_gate->mutex);
            if (m_gate->settings)
                m_gate->settings->save();
        }
        delete this;
    }
    JobKind kind() const override { return JobKind::Background; }

private:
    std::shared_ptr<Settings::SaveGate> m_gate;
};

}

Settings::Settings(std::string path, SettingsHolders holders)
    : m_path(std::move(path))
    , m_saveGate(std::make_shared<SaveGate>())
    , m_holders(holders)
{
    m_saveGate->settings = this;
}

Settings::~Settings()
{
    std::lock_guard guard(m_saveGate->mutex);
    m_saveGate->settings = nullptr;
}

std::unique_ptr<Settings> Settings::load(std::string_view rootFolder, SettingsHolders holders)
{
    return loadFile(std::string(rootFolder) + "/preferences.xml", holders, EntryReading::OnDemand);
}

namespace {

// The "scripttimeout" key, read as the other numbers of the section are (the first element of
// the name counts; out of range gives the default).
uint32_t refreshTimeLimit(const MarkupNode* keys)
{
    for (const MarkupNode* key = keys ? keys->firstChild() : nullptr; key; key = key->nextSibling()) {
        if (!key->isElement() || key->text() != "scripttimeout")
            continue;
        const int seconds = key->intValue(int(RefreshTimeLimit::defaultSeconds));
        return seconds >= 0 && uint32_t(seconds) <= RefreshTimeLimit::maximumSeconds
            ? uint32_t(seconds)
            : RefreshTimeLimit::defaultSeconds;
    }
    return RefreshTimeLimit::defaultSeconds;
}

}

std::unique_ptr<Settings> Settings::loadFile(std::string path, SettingsHolders holders, EntryReading reading)
{
    removeTemporaryLeftovers(path);
    std::unique_ptr<Settings> settings(new Settings(std::move(path), holders));
    // The file holds every Tesk's items; the usual 20 MiB limit would lose them all at the
    // next start once it grew past it.
    auto text = std::make_unique<TextBuffer>();
    if (readWholeFile(settings->m_path, *text, FileSizeLimit::None)) {
        if (reading == EntryReading::Whole) {
            settings->m_root = parseMarkup(*text);
        } else {
            // The entries' text stays as it is read; each is parsed when its turn comes.
            MarkupSplit split = splitTopLevel(text->view(), TagId::tesk);
            TextBuffer rest(split.rest);
            settings->m_root = parseMarkup(rest);
            if (!split.parts.empty()) {
                settings->m_storedEntries = std::move(split.parts);
                settings->m_entryText = std::move(text);
            }
        }
    }
    const MarkupNode* keys = section(settings->root(), TagId::settings);
    settings->m_earlierVersion = keys && keys->find(TagId::autoremove);

    // The run's holders take their values now; the others keep the file's values for
    // the case that their holder never exists in this process.
    NetworkSettings network = holders.network ? holders.network->current() : NetworkSettings {};
    settings->readNetworkKeys(network);
    settings->m_fileNetwork = network;
    if (holders.network)
        holders.network->setCurrent(std::move(network));
    settings->m_fileRefreshTimeLimit = refreshTimeLimit(keys);
    if (holders.refreshTimeLimit)
        holders.refreshTimeLimit->setSeconds(settings->m_fileRefreshTimeLimit);
    if (const MarkupNode* keys = section(settings->root(), TagId::settings)) {
        Process::developer = keys->boolAt(false, TagId::developer);
        if (std::optional<std::string_view> command = keys->valueAt(TagId::browsercommand)) {
            settings->m_fileBrowserCommand = std::string(*command);
            if (holders.browsers)
                holders.browsers->loadSetting(*command);
        }
    }
    settings->readApplicationKeys(settings->m_applicationValues, currentTime());
    settings->readCollectionKeys(settings->m_fileCollection);
    return settings;
}

void Settings::setOrigin(int32_t x, int32_t y)
{
    updateApplicationValues([x, y](ApplicationSettings& values) {
        values.originX = x;
        values.originY = y;
    });
}

void Settings::forEachEntry(const std::function<void(const MarkupNode& entry)>& visit) const
{
    if (!m_entryText) {
        TeskRestoreOrder::forEachStored(root(), visit);
        return;
    }
    // The split tree holds each entry as an empty element: the first one under the root is the
    // file's first entry, and those that follow it are the next ones.
    size_t index = 0;
    TeskRestoreOrder::forEachStored(root(), [&](const MarkupNode&) {
        if (index >= m_storedEntries.size())
            return;
        TextBuffer text(m_storedEntries[index++]);
        if (std::unique_ptr<MarkupNode> entry = parseMarkup(text))
            visit(*entry);
    });
}

void Settings::releaseTree()
{
    std::lock_guard guard(m_saveLock);
    m_root.reset();
    m_storedEntries.clear();
    m_entryText.reset();
    // The parsed file is the largest thing a start leaves behind: its pages go back to the
    // system instead of staying with the allocator, which would keep them for good.
    malloc_trim(0);
}

void Settings::readApplicationKeys(ApplicationSettings& values, uint32_t now) const
{
    values = ApplicationSettings {};
    if (const MarkupNode* keys = section(root(), TagId::interface)) {
        values.originX = keys->intAt(50, TagId::screenx);
        values.originY = keys->intAt(50, TagId::screeny);
        values.alpha = static_cast<uint8_t>(keys->intInRange(0, 255, 255, TagId::alpha));
        if (std::optional<std::string> skin = keys->textAt(TagId::currentskin)) {
            if (isEarlierVersion()) {
                values.currentSkin = fileNamePart(*skin);
                values.currentSkinPath = std::move(skin);
            } else {
                values.currentSkin = std::move(skin);
            }
        }
        values.hue = static_cast<int16_t>(keys->intAt(0, TagId::hue));
        values.hueStored = true;
    } else {
        // The main window is placed half a grid cell lower without an <interface>.
        values.originY = 63;
    }

    const MarkupNode* keys = section(root(), TagId::settings);
    if (!keys)
        return;
    values.firstRun = keys->unsignedAt(0, TagId::firstrun);
    if (values.firstRun == 0)
        values.firstRun = now;
    values.teskUpgrades = keys->boolAt(false, TagId::teskupgrades);
    values.nbUpgrades = keys->boolAt(true, TagId::nbupgrades);
    values.lastNbUpgrade = keys->unsignedAt(values.firstRun, TagId::lastnbupgrade);
    values.lastTeskUpgrade = keys->unsignedAt(values.firstRun, TagId::lasttupgrade);
    values.scriptThreads = keys->intInRange(1, 10, 4, TagId::scriptthreads);
    values.online = keys->boolAt(true, TagId::online);
    values.today = keys->unsignedAt(0, TagId::today);
    if (values.today > now)
        values.today = now;
    values.alwaysOnTop = keys->boolAt(false, TagId::alwaysontop);
    values.desktopNotify = boolSetting(*keys, "desktopnotify", true);
}

void Settings::applyTo(ApplicationValueHolder& application) const
{
    application.takeStoredValues(m_applicationValues);
}

void Settings::readNetworkKeys(NetworkSettings& network) const
{
    const MarkupNode* keys = section(root(), TagId::settings);
    if (!keys)
        return;
    network.timeout = static_cast<uint32_t>(keys->intInRange(5, 300, 15, TagId::timeout));
    network.mode = NetworkSettings::modeFromStored(keys->intAt(0, TagId::proxtype));
    network.proxyAddress = keys->textAt(TagId::proxaddr).value_or(std::string());
    network.proxyPort = static_cast<uint16_t>(keys->intInRange(0, 65535, 0, TagId::proxport));
    network.proxyAuthentication = keys->boolAt(false, TagId::proxauth);
    network.proxyUser = keys->textAt(TagId::proxuser).value_or(std::string());
    network.proxyPassword = keys->textAt(TagId::proxpass).value_or(std::string());
}

void Settings::readCollectionKeys(CollectionSettings& values) const
{
    values = CollectionSettings {};
    if (const MarkupNode* keys = section(root(), TagId::settings)) {
        values.autoRemoveDays = static_cast<uint8_t>(keys->intInRange(0, 14, 1, TagId::autoremovefreq));
        values.autoscroll = keys->boolAt(false, TagId::autoscroll);
        values.autoscrollSpeed = static_cast<uint16_t>(keys->intInRange(1, 60, 10, TagId::autoscrollspeed));
    }
    if (const MarkupNode* keys = section(root(), TagId::interface)) {
        values.zoomDelay = static_cast<uint16_t>(keys->intInRange(1, 64, 24, TagId::zoomdelay));
        values.zoomRate = static_cast<uint16_t>(keys->intInRange(1, 64, 8, TagId::zoomrate));
    }
}

void Settings::updateApplicationValues(const std::function<void(ApplicationSettings&)>& change)
{
    {
        std::lock_guard values(m_valuesLock);
        change(m_applicationValues);
    }
    markChanged();
}

namespace {

// The <interface> section: the main window, the skin and the look.
void writeInterfaceSection(
    MarkupWriter& writer, const ApplicationSettings& application, const CollectionSettings& collection)
{
    writer.openElement(1, "interface");
    writer.writeIntElement(2, "screenx", application.originX);
    writer.writeIntElement(2, "screeny", application.originY);
    writer.writeIntElement(2, "ustate", 0);
    writer.writeElement(2, "currentskin", application.currentSkin.value_or(std::string()));
    writer.writeIntElement(2, "hue", application.hue);
    writer.writeUnsignedElement(2, "alpha", application.alpha);
    writer.writeUnsignedElement(2, "zoomdelay", collection.zoomDelay);
    writer.writeUnsignedElement(2, "zoomrate", collection.zoomRate);
    writer.writeUnsignedElement(2, "alpha", application.alpha);
    writer.closeElement(1, "interface");
}

// The <settings> section: the program's, the collection's and the network's values.
void writeSettingsSection(MarkupWriter& writer, const ApplicationSettings& application,
    const CollectionSettings& collection, const NetworkSettings& network, std::string_view browserCommand,
    uint32_t refreshTimeLimit)
{
    writer.openElement(1, "settings");
    if (Process::developer)
        writer.writeBoolElement(2, "developer", true);
    writer.writeIntElement(2, "scriptthreads", application.scriptThreads);
    writer.writeBoolElement(2, "autoscroll", collection.autoscroll);
    writer.writeUnsignedElement(2, "autoscrollspeed", collection.autoscrollSpeed);
    writer.writeElement(2, "browsercommand", browserCommand);
    writer.writeBoolElement(2, "alwaysontop", application.alwaysOnTop);
    writer.writeBoolElement(2, "online", application.online);
    writer.writeBoolElement(2, "nbupgrades", application.nbUpgrades);
    writer.writeBoolElement(2, "teskupgrades", application.teskUpgrades);
    writer.writeUnsignedElement(2, "lastnbupgrade", application.lastNbUpgrade);
    writer.writeUnsignedElement(2, "lasttupgrade", application.lastTeskUpgrade);
    writer.writeUnsignedElement(2, "timeout", network.timeout);
    // The two keys of our own are written only away from their defaults, so that a file
    // with default values keeps the layout every other reader of it knows.
    if (refreshTimeLimit != RefreshTimeLimit::defaultSeconds)
        writer.writeUnsignedElement(2, "scripttimeout", refreshTimeLimit);
    writer.writeUnsignedElement(2, "today", application.today);
    writer.writeUnsignedElement(2, "firstrun", application.firstRun);
    if (!application.desktopNotify)
        writer.writeBoolElement(2, "desktopnotify", false);
    writer.writeUnsignedElement(2, "autoremovefreq", collection.autoRemoveDays);
    writer.writeUnsignedElement(2, "proxtype", static_cast<uint32_t>(network.mode));
    if (!network.proxyAddress.empty())
        writer.writeElement(2, "proxaddr", network.proxyAddress);
    writer.writeUnsignedElement(2, "proxport", network.proxyPort);
    writer.writeBoolElement(2, "proxauth", network.proxyAuthentication);
    if (!network.proxyUser.empty())
        writer.writeElement(2, "proxuser", network.proxyUser);
    if (!network.proxyPassword.empty())
        writer.writeElement(2, "proxpass", network.proxyPassword);
    writer.closeElement(1, "settings");
}

}

bool Settings::save()
{
    std::lock_guard guard(m_saveLock);
    m_changed = false;
    MarkupWriter writer;
    // The file holds the proxy password: readable by its owner only.
    if (!writer.open(m_path, MarkupWriter::Access::Private))
        return false;
    ApplicationSettings application;
    {
        std::lock_guard values(m_valuesLock);
        application = m_applicationValues;
    }
    if (const ApplicationValueHolder* live = m_application.load())
        live->giveStoredValues(application);
    const CollectionSettings& collection = m_collection ? *m_collection : m_fileCollection;
    const NetworkSettings network = m_holders.network ? m_holders.network->current() : m_fileNetwork;

    writer.writeText("<nimbrel>");
    writer.newline();
    writeInterfaceSection(writer, application, collection);

    writeSettingsSection(writer, application, collection, network,
        m_holders.browsers ? m_holders.browsers->settingValue() : m_fileBrowserCommand,
        m_holders.refreshTimeLimit ? m_holders.refreshTimeLimit->seconds() : m_fileRefreshTimeLimit);

    if (m_entries)
        m_entries->writeEntries(writer, 1);
    writer.newline();
    writer.writeText("</nimbrel>");
    return writer.close();
}

void Settings::saveIfDue(uint32_t now)
{
    if (!m_changed || now % 60 != 0)
        return;
    if (JobPool* pool = m_savePool.load()) {
        // Cleared here so that the ticks of the same second do not post another save.
        m_changed = false;
        pool->post(new SaveJob(m_saveGate));
    } else {
        save();
    }
}

void Settings::close()
{
    if (!Process::uninstalling)
        save();
    std::lock_guard guard(m_saveLock);
    m_root.reset();
    m_storedEntries.clear();
    m_entryText.reset();
}
