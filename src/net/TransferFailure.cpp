/*
 * Turns a finished curl transfer's result into a failure message, or nothing, checking in order: a
 * caller stop, the overall time bound, damaged compression, a missing head or deliberate write
 * error, then the specific curl code.
 */
#include "net/TransferFailure.h"

#include "net/HttpTransfer.h"
#include "net/WatchedRequest.h"

std::optional<std::string> transferFailure(CURLcode code, const HttpTransfer& transfer,
    const WatchedRequest& request, uint32_t now, uint32_t timeout)
{
    // A caller's stop wins over every other check, even a passed time bound.
    if (code == CURLE_OK || request.stoppedByCaller())
        return std::nullopt;
    if (request.pastTransferBound(now))
        return "the transfer ran longer than " + std::to_string(request.transferBound()) + " seconds";
    if (transfer.decodingFailed())
        return std::string("the compressed body is damaged");
    // A write error is the body or head bound ending the transfer on purpose.
    if (!transfer.hasHead() || code == CURLE_WRITE_ERROR)
        return std::nullopt;
    switch (code) {
    case CURLE_PARTIAL_FILE:
        return std::string("the body ended before its announced length");
    case CURLE_OPERATION_TIMEDOUT:
        return "the body stalled for " + std::to_string(timeout) + " seconds";
    case CURLE_TOO_MANY_REDIRECTS:
        return std::string("too many redirections");
    default:
        // The transfer's own error text is used when non-empty; otherwise curl's generic text for
        // the code.
        return std::string("the answer broke off: ")
            + (*transfer.errorText() ? transfer.errorText() : transfer.curl().easyStrerror(code));
    }
}
