/****************************************************************************
** Meta object code from reading C++ file 'TFrmDebug.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../ui/qt/TFrmDebug.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'TFrmDebug.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Three offset and length pairs, followed by the strings they point at. Each array has room for
// its terminator (18 + 1, 6 + 1, 0 + 1), and char arrays need no padding, so the strings start at
// 0, 19 and 26.
struct qt_meta_stringdata_zel__ui__TFrmDebug_t {
    uint offsetsAndSizes[6];
    char stringdata0[19];
    char stringdata1[7];
    char stringdata2[1];
};
// Offsets count from the start of the struct, so the size of the pair table is added: with 4-byte
// uints "closed" lies at 24 + 19 = 43. The bare len fills the second half of the pair.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_zel__ui__TFrmDebug_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_zel__ui__TFrmDebug_t qt_meta_stringdata_zel__ui__TFrmDebug = {
    {
        QT_MOC_LITERAL(0, 18),  // "zel::ui::TFrmDebug"
        QT_MOC_LITERAL(19, 6),  // "closed"
        QT_MOC_LITERAL(26, 0)   // ""
    },
    "zel::ui::TFrmDebug",
    "closed",
    ""
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The header takes 14 entries, so the method row starts at index 14. That row has 6 entries, which
// puts its parameters at index 20. Names are indexes into the string table above: 1 is "closed", 2
// the empty tag.
Q_CONSTINIT static const uint qt_meta_data_zel__ui__TFrmDebug[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       1,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       1,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   20,    2, 0x06,    1 /* Public */,

 // signals: parameters
    QMetaType::Void,

       0        // eod
};

// The metatype list must keep the order the data table counts on: the class itself is entry 0, and
// the return type of closed() is entry 1, the offset given in its row.
Q_CONSTINIT const QMetaObject zel::ui::TFrmDebug::staticMetaObject = { {
    QMetaObject::SuperData::link<QWidget::staticMetaObject>(),
    qt_meta_stringdata_zel__ui__TFrmDebug.offsetsAndSizes,
    qt_meta_data_zel__ui__TFrmDebug,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_zel__ui__TFrmDebug_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<TFrmDebug, std::true_type>,
        // method 'closed'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

// Here _id counts from this class's own first method, as qt_metacall has already taken off those
// of the base classes.
void zel::ui::TFrmDebug::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<TFrmDebug *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->closed(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (TFrmDebug::*)();
            // Connecting by member pointer ends up here: _a[1] points to the pointer looked for
            // and _a[0] to the result, which stays untouched when nothing matches.
            if (_t _q_method = &TFrmDebug::closed; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
    }
    (void)_a;
}

const QMetaObject *zel::ui::TFrmDebug::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *zel::ui::TFrmDebug::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // Compares the fully qualified name, then leaves other names to QWidget, so a cast to a base
    // class works too.
    if (!strcmp(_clname, qt_meta_stringdata_zel__ui__TFrmDebug.stringdata0))
        return static_cast<void*>(this);
    return QWidget::qt_metacast(_clname);
}

int zel::ui::TFrmDebug::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // The base classes take their ids first, and a negative result means one of them handled the
    // call. What remains is local: 0 emits closed() and returns -1, while 1 returns 0 for a
    // derived class to handle.
    _id = QWidget::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 1)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 1;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // closed() has no arguments to register, so the answer is an invalid QMetaType.
        if (_id < 1)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 1;
    }
    return _id;
}

// SIGNAL 0
void zel::ui::TFrmDebug::closed()
{
    // The 0 is the signal's index within this class. No argument array is needed, since the signal
    // has neither parameters nor a return value.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
