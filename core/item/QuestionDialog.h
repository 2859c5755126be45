#pragma once
// The question dialog: a question about the item for its seller, which the
// command sends to the item's Q&A form. The dialog refuses an empty question.

#include <string>
#include <string_view>

namespace kelo {

class QuestionDialog {
public:
    virtual ~QuestionDialog() = default;
    // question is empty on entry; true when the user pressed OK.
    virtual bool ShowQuestion(std::string_view title, std::string& question) = 0;
};

} // namespace kelo
