/*
 * Checks and stores a member's question on an item, then fills in the seller's answer once its
 * moment has come.
 */
#include "QuestionDesk.h"

#include "TextCodec.h"

namespace sitesim {

namespace {

std::size_t Utf8Characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

bool OnlyBlanks(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::string QuestionDesk::Ask(AuctionItem& item, const std::string& member, const std::string& utf8Text,
                              std::int64_t nowMs)
{
    if (OnlyBlanks(utf8Text))
        return "質問を入力してください。";
    if (Utf8Characters(utf8Text) > MAX_QUESTION_CHARACTERS)
        return "質問は" + std::to_string(MAX_QUESTION_CHARACTERS) + "文字以内で入力してください。";
    Question question;
    question.asker = member;
    question.text = utf8Text;
    question.when = static_cast<std::time_t>(nowMs / 1000);
    // answerAtMs doubles as the pending flag: AnswerDue answers when it is nonzero and due, then
    // sets it to 0 so each question is answered once.
    question.answerAtMs = nowMs + ANSWER_DELAY_MS;
    item.questions.push_back(std::move(question));
    return {};
}

void QuestionDesk::AnswerDue(AuctionItem& item, std::int64_t nowMs)
{
    for (Question& question : item.questions) {
        if (question.answerAtMs == 0 || question.answerAtMs > nowMs)
            continue;
        question.answer = "ご質問ありがとうございます。「" + question.text + "」について、記載のとおりです。よろしくお願いします。";
        question.answerAtMs = 0;
    }
}

} // namespace sitesim
