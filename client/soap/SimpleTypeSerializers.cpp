// The serializers of the simple types that AllocationMessages.gsoap.h declares
// "extern typedef": numbers, booleans, narrow and wide texts and the lenient
// holders of the enumerations. The generated code calls these for every
// member of those types; the text rules themselves are in SimpleTypeText.
//
// Every reader follows the runtime's conventions: it starts the element (nil
// allowed), checks an xsi:type against the names the type accepts, registers
// the value under its id or resolves its href, and ends the element. A failed
// read sets the context's error (SOAP_TYPE for a bad value) and returns null.
//
// Runs on the thread that uses the context, like every generated serializer.

#include "AllocationH.h"
#include "SimpleTypeText.h"

#include <climits>
#include <cstring>
#include <cstdint>
#include <string>

using namespace AllocationSoap;

namespace {

// What a reader makes of an element without content (<x/>).
enum class SelfClosed
{
    Keep,       // the value stays as it was (enumerations, booleans)
    AsEmptyText // the value is read from an empty text
};

// The names an xsi:type may give for a value of one simple type: the type
// itself, or a name ending in one of the narrower names of the same kind.
struct TypeNames
{
    const char* expected;
    const char* narrower[6];
};

bool typeAccepted(struct soap* soap, const TypeNames& names)
{
    if (!*soap->type)
        return true;
    if (!soap_match_tag(soap, soap->type, names.expected))
        return true;
    for (const char* suffix : names.narrower) {
        if (suffix && !soap_match_tag(soap, soap->type, suffix))
            return true;
    }
    return false;
}

// The name to start the next element with: an unqualified name (a child that
// the schema leaves unqualified, such as "V" or "Printers") matches an element
// of that local name in any namespace, so the element is taken whatever its
// prefix; a qualified name is matched by the runtime as usual.
const char* nameToMatch(struct soap* soap, const char* tag)
{
    if (!tag || std::strchr(tag, ':') || soap_peek_element(soap) != SOAP_OK)
        return tag;
    const char* colon = std::strchr(soap->tag, ':');
    return !std::strcmp(colon ? colon + 1 : soap->tag, tag) ? nullptr : tag;
}

int writeTextElement(struct soap* soap, const char* tag, int id, const void* p, int typeId, const char* type,
                     const char* content)
{
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, p, typeId), type)
        || soap_send(soap, content) || soap_element_end_out(soap, tag))
        return soap->error;
    return SOAP_OK;
}

// Reads one value of a simple type T whose text parse() turns into a value.
template <typename T>
T* readValue(struct soap* soap, const char* tag, T* a, int typeId, const TypeNames& names, SelfClosed selfClosed,
             int (*parse)(struct soap*, const char*, T*))
{
    if (soap_element_begin_in(soap, nameToMatch(soap, tag), 1, nullptr))
        return nullptr;
    if (!typeAccepted(soap, names)) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    if (*soap->href == '#') {
        a = static_cast<T*>(soap_id_forward(soap, soap->href, a, 0, typeId, typeId, sizeof(T), 0, nullptr, nullptr));
    } else {
        a = static_cast<T*>(soap_id_enter(soap, soap->id, a, typeId, sizeof(T), nullptr, nullptr, nullptr, nullptr));
        if (!a)
            return nullptr;
        if (soap->body && !soap->null) {
            const char* text = soap_value(soap);
            if (!text || parse(soap, text, a))
                return nullptr;
        } else if (!soap->body && !soap->null && selfClosed == SelfClosed::AsEmptyText) {
            if (parse(soap, "", a))
                return nullptr;
        }
    }
    if (soap->body && soap_element_end_in(soap, tag))
        return nullptr;
    return a;
}

int typeError(struct soap* soap)
{
    return soap->error = SOAP_TYPE;
}

template <typename T>
int parseSigned(struct soap* soap, const char* text, T* value, int64_t minimum, int64_t maximum, bool emptyIsZero)
{
    if (!text)
        return SOAP_OK;
    int64_t v = 0;
    if (!ParseSignedDecimal(text, minimum, maximum, emptyIsZero, &v))
        return typeError(soap);
    *value = static_cast<T>(v);
    return SOAP_OK;
}

template <typename T>
int parseUnsigned(struct soap* soap, const char* text, T* value, uint32_t maximum, bool emptyIsZero)
{
    if (!text)
        return SOAP_OK;
    uint32_t v = 0;
    if (!ParseUnsignedDecimal(text, maximum, emptyIsZero, &v))
        return typeError(soap);
    *value = static_cast<T>(v);
    return SOAP_OK;
}

// Texts ----------------------------------------------------------------------

template <typename Text>
std::string escaped(const Text& text);

template <>
std::string escaped(const std::string& text)
{
    return EscapeNarrowText(text);
}

template <>
std::string escaped(const std::wstring& text)
{
    return EscapeWideText(text);
}

void assignDecoded(std::string* target, const wchar_t* decoded)
{
    *target = NarrowFromCodePoints(decoded);
}

void assignDecoded(std::wstring* target, const wchar_t* decoded)
{
    target->assign(decoded);
}

template <typename Text>
int writeText(struct soap* soap, const char* tag, int id, const Text* s, int typeId, const char* type)
{
    return writeTextElement(soap, tag, id, s, typeId, type, escaped(*s).c_str());
}

// Reads a narrow or wide text; the content is decoded (UTF-8, character
// references, entities) by the runtime.
template <typename Text>
Text* readText(struct soap* soap, const char* tag, Text* s, const char* type, int typeId, Text* (*create)(struct soap*))
{
    if (soap_element_begin_in(soap, nameToMatch(soap, tag), 1, nullptr))
        return nullptr;
    if (*soap->type && type && *type && soap_match_tag(soap, soap->type, type)) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    if (!s && !(s = create(soap)))
        return nullptr;
    if (soap->null)
        s->clear();
    if (soap->body && *soap->href != '#') {
        s = static_cast<Text*>(soap_id_enter(soap, soap->id, s, typeId, sizeof(Text), soap->type, soap->arrayType,
                                             Allocation_instantiate, Allocation_fbase));
        if (s) {
            const wchar_t* decoded = soap_wstring_in(soap, 1, 0, -1, nullptr);
            if (!decoded)
                return nullptr;
            assignDecoded(s, decoded);
        }
    } else {
        void* entered = soap_id_enter(soap, soap->id, s, typeId, sizeof(Text), soap->type, soap->arrayType,
                                      Allocation_instantiate, Allocation_fbase);
        s = static_cast<Text*>(soap_id_forward(soap, soap->href, entered, 0, typeId, typeId, sizeof(Text), 0,
                                               Allocation_finsert, nullptr));
    }
    if (soap->body && soap_element_end_in(soap, tag))
        return nullptr;
    return s;
}

std::string* newNarrow(struct soap* soap)
{
    return soap_new_xsd__string(soap, -1);
}

std::wstring* newWide(struct soap* soap)
{
    return soap_new_xsd__string_(soap, -1);
}

int parseByte(struct soap* soap, const char* s, char* a) { return parseSigned(soap, s, a, -128, 127, false); }
int parseShort(struct soap* soap, const char* s, short* a) { return parseSigned(soap, s, a, SHRT_MIN, SHRT_MAX, false); }
int parseInt(struct soap* soap, const char* s, int* a) { return parseSigned(soap, s, a, INT_MIN, INT_MAX, true); }
int parseUnsignedShort(struct soap* soap, const char* s, unsigned short* a)
{
    return parseUnsigned(soap, s, a, USHRT_MAX, false);
}
int parseUnsignedInt(struct soap* soap, const char* s, unsigned int* a) { return parseUnsigned(soap, s, a, UINT_MAX, true); }

int parseUnsigned64(struct soap* soap, const char* s, ULONG64* a)
{
    uint64_t v = 0;
    if (!s)
        return SOAP_OK;
    if (!ParseUnsigned64(s, &v))
        return typeError(soap);
    *a = v;
    return SOAP_OK;
}

const char* booleanText(struct soap*, bool n)
{
    return n ? "true" : "false";
}

int parseBoolean(struct soap* soap, const char* s, bool* a)
{
    if (s && !ParseBoolean(s, a))
        return typeError(soap);
    return SOAP_OK;
}

// Enumerations ---------------------------------------------------------------

// Text to value of an enumeration held leniently: an exact name of the table
// (the generated strict conversion), else a number, kept whether or not the
// table has it; an empty text is 0.
template <typename E, int (*Strict)(struct soap*, const char*, E*)>
int parseHeld(struct soap* soap, const char* text, E* value)
{
    if (!text)
        return SOAP_OK;
    std::string t(text);
    const size_t first = t.find_first_not_of(" \t\r\n");
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
    const int error = soap->error;
    E named{};
    if (!t.empty() && Strict(soap, t.c_str(), &named) == SOAP_OK) {
        *value = named;
        return SOAP_OK;
    }
    soap->error = error;
    int32_t number = 0;
    if (!ParseEnumerationNumber(t.c_str(), &number))
        return typeError(soap);
    *value = static_cast<E>(number);
    return SOAP_OK;
}

const FlagName AllocationRequestFlagNames[] = {
    {wsdovra__AllocationRequestFlags__IgnorePublicRoles, "IgnorePublicRoles"},
};

const char* flagsText(struct soap* soap, enum wsdovra__AllocationRequestFlags n)
{
    return soap_strdup(soap, FlagWords(static_cast<uint32_t>(n), AllocationRequestFlagNames, 1).c_str());
}

int parseFlags(struct soap*, const char* s, enum wsdovra__AllocationRequestFlags* a)
{
    if (s)
        *a = static_cast<enum wsdovra__AllocationRequestFlags>(ParseFlagWords(s, AllocationRequestFlagNames, 1));
    return SOAP_OK;
}

const TypeNames IntNames{"xsd:int", {":int", ":short", ":byte"}};
const TypeNames LongNames{"xsd:long", {":int", ":short", ":byte"}};
const TypeNames ShortNames{"xsd:short", {":short", ":byte"}};
const TypeNames ByteNames{"xsd:byte", {":byte"}};
const TypeNames UnsignedShortNames{"xsd:unsignedShort", {":unsignedShort", ":unsignedByte"}};
const TypeNames UnsignedIntNames{"xsd:unsignedInt",
                                 {":unsignedInt", ":unsignedShort", ":unsignedByte"}};
const TypeNames UnsignedLongNames{"xsd:unsignedLong",
                                  {":unsignedInt", ":unsignedShort", ":unsignedByte"}};
const TypeNames UnsignedLong64Names{"xsd:unsignedLong",
                                    {":unsignedLong", ":unsignedInt", ":unsignedShort", ":unsignedByte",
                                     ":positiveInteger", ":nonNegativeInteger"}};
const TypeNames BooleanNames{"xsd:boolean", {":boolean"}};

} // namespace

// The five functions of one simple type: reset, value to text, text to value,
// write, read. TEXT(soap, value) gives the written text, PARSE(soap, text,
// &value) reads it, NAMES are the xsi:type names it accepts.
#define ALLOCATION_SIMPLE_TYPE(T, C, TEXT, PARSE, NAMES, SELF_CLOSED)                                          \
    void soap_default_##T(struct soap*, C* a) { *a = static_cast<C>(0); }                                      \
    const char* soap_##T##2s(struct soap* soap, C n) { return TEXT(soap, n); }                                 \
    int soap_s2##T(struct soap* soap, const char* s, C* a) { return PARSE(soap, s, a); }                       \
    int soap_out_##T(struct soap* soap, const char* tag, int id, const C* a, const char* type)                \
    {                                                                                                          \
        return writeTextElement(soap, tag, id, a, SOAP_TYPE_##T, type, TEXT(soap, *a));                        \
    }                                                                                                          \
    C* soap_in_##T(struct soap* soap, const char* tag, C* a, const char*)                                      \
    {                                                                                                          \
        return readValue(soap, tag, a, SOAP_TYPE_##T, NAMES, SELF_CLOSED, soap_s2##T);                         \
    }

ALLOCATION_SIMPLE_TYPE(xsd__byte, char, soap_byte2s, parseByte, ByteNames, SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__short, short, soap_short2s, parseShort, ShortNames, SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__int, int, soap_int2s, parseInt, IntNames, SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__long, int, soap_int2s, parseInt, LongNames, SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__unsignedShort, unsigned short, soap_unsignedShort2s, parseUnsignedShort,
                       UnsignedShortNames, SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__unsignedInt, unsigned int, soap_unsignedInt2s, parseUnsignedInt, UnsignedIntNames,
                       SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__unsignedLong, unsigned int, soap_unsignedInt2s, parseUnsignedInt, UnsignedLongNames,
                       SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__unsignedLong_, ULONG64, soap_ULONG642s, parseUnsigned64, UnsignedLong64Names,
                       SelfClosed::AsEmptyText)
ALLOCATION_SIMPLE_TYPE(xsd__boolean, bool, booleanText, parseBoolean, BooleanNames, SelfClosed::Keep)

// xsd:string, narrow -------------------------------------------------------------

const char* soap_xsd__string2s(struct soap* soap, std::string s) { return soap_strdup(soap, s.c_str()); }
int soap_s2xsd__string(struct soap*, const char* s, std::string* a)
{
    if (s)
        a->assign(s);
    return SOAP_OK;
}
int soap_out_xsd__string(struct soap* soap, const char* tag, int id, const std::string* s, const char* type)
{
    return writeText(soap, tag, id, s, SOAP_TYPE_xsd__string, type);
}
std::string* soap_in_xsd__string(struct soap* soap, const char* tag, std::string* s, const char* type)
{
    return readText(soap, tag, s, type, SOAP_TYPE_xsd__string, newNarrow);
}

// xsd:string, wide ---------------------------------------------------------------

const char* soap_xsd__string_2s(struct soap* soap, std::wstring s)
{
    return soap_strdup(soap, EscapeWideText(s).c_str());
}
int soap_s2xsd__string_(struct soap*, const char* s, std::wstring* a)
{
    if (s) {
        a->clear();
        for (const char* p = s; *p; ++p)
            a->push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    }
    return SOAP_OK;
}
int soap_out_xsd__string_(struct soap* soap, const char* tag, int id, const std::wstring* s, const char* type)
{
    return writeText(soap, tag, id, s, SOAP_TYPE_xsd__string_, type);
}
std::wstring* soap_in_xsd__string_(struct soap* soap, const char* tag, std::wstring* s, const char* type)
{
    return readText(soap, tag, s, type, SOAP_TYPE_xsd__string_, newWide);
}

// Lenient enumeration holders --------------------------------------------------------

// A holder writes the value by its table name (the generated conversion writes
// a number without an entry as decimal) and reads it with parseEnumeration.
#define ALLOCATION_ENUM_HOLDER(E, NAME)                                                                         \
    ALLOCATION_SIMPLE_TYPE(E##_, enum E, soap_##E##2s, (parseHeld<enum E, soap_s2##E>), (TypeNames{NAME, {}}), \
                           SelfClosed::Keep)

ALLOCATION_ENUM_HOLDER(wsdovra__SessionProtocol, "wsdovra:SessionProtocol")
ALLOCATION_ENUM_HOLDER(wsdovra__RedirectDocumentType, "wsdovra:RedirectDocumentType")
ALLOCATION_ENUM_HOLDER(wsdovra__AuthenticationMode, "wsdovra:AuthenticationMode")
ALLOCATION_ENUM_HOLDER(wsdovra__PolicyType, "wsdovra:PolicyType")
ALLOCATION_ENUM_HOLDER(wsdovra__RemoteEvent, "wsdovra:RemoteEvent")
ALLOCATION_ENUM_HOLDER(wsdovra__RemoteEventReason, "wsdovra:RemoteEventReason")
ALLOCATION_ENUM_HOLDER(wsdovra__SessionState, "wsdovra:SessionState")

// The bit flags: names of the set bits; a word that is no name makes the value 0.
ALLOCATION_SIMPLE_TYPE(wsdovra__AllocationRequestFlags_, enum wsdovra__AllocationRequestFlags, flagsText, parseFlags,
                       (TypeNames{"wsdovra:AllocationRequestFlags", {}}), SelfClosed::Keep)

#undef ALLOCATION_ENUM_HOLDER
#undef ALLOCATION_SIMPLE_TYPE
