#pragma once
// Lets a plain record go through the JSON utility. A record header says SA_JSON_RECORD_DECLARE(Type)
// (cheap: only the forward declarations of the JSON library); its .cpp lists the fields once, in
// declaration order, with SA_JSON_RECORD(Type, field, ...) from platform/json.h.
#include <nlohmann/json_fwd.hpp>

#define SA_JSON_RECORD_DECLARE(Type)                                      \
    void JsonWrite(nlohmann::ordered_json& json, const Type& record);    \
    void JsonRead(const nlohmann::ordered_json& json, Type& record)
