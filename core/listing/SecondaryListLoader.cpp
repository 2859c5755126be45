/*
 * Fills the result list from one Sorel category page under a progress dialog, inserting rows from
 * startPosition on. It returns 1 when the page was read, and 0 on a refused network, a failed or
 * cancelled fetch, or a page that could not be parsed.
 */
#include "listing/SecondaryListLoader.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "listing/SorelPage.h"
#include "net/FetchWait.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"
#include "net/WorkingFiles.h"

#include <string>

namespace kelo {
namespace {

constexpr std::string_view STATUS_CONNECTING = "接続中...";
constexpr const char* MESSAGE_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(015001)";
constexpr const char* MESSAGE_PARSE_FAILED = "htmlﾌｧｲﾙの解析に失敗しました(015004)";

void ReportFailure(const char* message) {
    ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore);
}

class SecondaryListLoader {
public:
    SecondaryListLoader(const ListingPorts& ports, std::string_view path, int startPosition)
        : ports_(ports), path_(path), startPosition_(startPosition) {}

    int Load();

private:
    void LoadRows(SorelPage& rows);

    const ListingPorts& ports_;
    const std::string path_;
    const int startPosition_;
};

int SecondaryListLoader::Load() {
    ProgressDialog& progress = ports_.progress;
    if (!progress.IsOpen())
        progress.Open();
    ports_.pump.PumpOneMessage();
    progress.SetStatus(STATUS_CONNECTING);

    std::string page;
    if (!FetchPage(SECONDARY_HOST, path_, page)) {
        // A cancelled fetch closes the dialog without a message.
        if (!FetchWasCancelled())
            ReportFailure(MESSAGE_FETCH_FAILED);
        progress.Close();
        return 0;
    }
    // Cleared only after a good fetch, so a failed one leaves the earlier rows.
    if (startPosition_ == 0) {
        ports_.list.ReplaceColumn3(BidCountHeading());
        ports_.list.ClearListing();
    }

    SorelPage rows;
    if (!rows.Locate(page, path_)) {
        ReportFailure(MESSAGE_PARSE_FAILED);
        WriteDumpFile(DUMP_ERR_015004, page);
        progress.Close();
        return 0;
    }
    LoadRows(rows);
    progress.Close();
    return 1;
}

void SecondaryListLoader::LoadRows(SorelPage& rows) {
    int inserted = 0;
    ListingRow row;
    while (rows.NextRow(row)) {
        ports_.list.InsertRow(startPosition_ + inserted, row);
        ++inserted;
        ports_.pump.PumpOneMessage();
        // Cancel stops after the current row; the rows already inserted stay, and Load still
        // returns 1.
        if (ports_.progress.CancelRequested())
            break;
    }
}

} // namespace

int LoadSecondaryList(const ListingPorts& ports, std::string_view path, int startPosition) {
    NetworkOperation operation;
    if (!operation.Started())
        return 0;
    // The fetch counts as cancelled only while the dialog is open and cancel was asked for.
    const FetchCancelScope cancel([&ports] { return ports.progress.IsOpen() && ports.progress.CancelRequested(); });
    SecondaryListLoader loader(ports, path, startPosition);
    return loader.Load();
}

} // namespace kelo
