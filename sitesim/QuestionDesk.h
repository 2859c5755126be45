#pragma once
// The sellers' side of the Q&A: a member's question about an auction is
// taken, shown on the auction's Q&A page at once, and answered by the seller
// a few seconds later.

#include "AuctionItem.h"

#include <cstdint>
#include <string>

namespace sitesim {

class QuestionDesk {
public:
    // How long a seller takes to answer.
    static constexpr std::int64_t ANSWER_DELAY_MS = 3000;
    // The most characters a question may hold.
    static constexpr std::size_t MAX_QUESTION_CHARACTERS = 200;
    // What the Q&A page shows for a question still waiting for its answer.
    static constexpr const char* NOT_ANSWERED = "（未回答）";
    // The page a taken question is answered with.
    static constexpr const char* ACCEPTED_TEXT = "質問を受け付けました。";

    // Empty when the question was taken; otherwise the site's reason.
    static std::string Ask(AuctionItem& item, const std::string& member, const std::string& utf8Text,
                           std::int64_t nowMs);
    // Gives every question whose moment has come its answer.
    static void AnswerDue(AuctionItem& item, std::int64_t nowMs);
};

} // namespace sitesim
