#ifndef MESSAGEICON_H
#define MESSAGEICON_H

#include <QMetaType>

// How grave a message to the user is.  The controller only reports it;
// whoever shows the message picks the picture.  The numbers are those of
// QMessageBox::Icon, so that a Widgets box can take them as they are.
enum class MessageIcon : int {
    None = 0,
    Information = 1,
    Warning = 2,
    Critical = 3,
};
Q_DECLARE_METATYPE(MessageIcon)

#endif // MESSAGEICON_H
