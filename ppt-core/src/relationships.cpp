/*
 * Reads the Relationship entries of a .rels part into a map keyed by id, and turns their targets
 * into package part names. parse_relationships drives an XmlReader event loop and keeps only the
 * Id, Type and Target attributes. find_target_by_type walks that map in id order and passes the
 * first matching target through resolve_target.
 */
#include "relationships.hpp"

#include "xml_reader.hpp"

namespace deckforge {

Relationships parse_relationships(std::string_view rels_xml) {
    Relationships relationships;
    XmlReader reader(rels_xml);
    for (;;) {
        const auto event = reader.next();
        if (event == XmlReader::Event::EndOfDocument || event == XmlReader::Event::Error) break;
        // Self-closing tags are accepted as well, since Relationship elements normally carry no
        // content.
        if (event != XmlReader::Event::StartElement && event != XmlReader::Event::EmptyElement) continue;
        // Only the local name is compared, so a namespace prefix on the element makes no
        // difference.
        if (reader.local_name() != "Relationship") continue;
        Relationship relationship;
        reader.for_each_attribute([&](std::string_view name, std::string_view value) {
            if (name == "Id") {
                relationship.id = value;
            } else if (name == "Type") {
                relationship.rel_type = value;
            } else if (name == "Target") {
                relationship.target = value;
            }
        });
        if (relationship.id.empty()) continue;
        // The id is copied out first so the key does not depend on a relationship that is moved in
        // the same call.
        std::string key = relationship.id;
        relationships.insert_or_assign(std::move(key), std::move(relationship));
    }
    return relationships;
}

std::string resolve_target(std::string_view target) {
    while (target.starts_with("../")) target.remove_prefix(3);
    if (target.starts_with('/')) return std::string(target.substr(1));
    std::string part_name = "ppt/";
    part_name += target;
    return part_name;
}

std::optional<std::string> find_target_by_type(const Relationships& relationships,
                                                std::string_view type_fragment) {
    for (const auto& [id, relationship] : relationships) {
        // This is a substring test, so a caller can pass just the tail of a type URI.
        if (relationship.rel_type.find(type_fragment) != std::string::npos) {
            return resolve_target(relationship.target);
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_target_by_type(std::string_view rels_xml, std::string_view type_fragment) {
    return find_target_by_type(parse_relationships(rels_xml), type_fragment);
}

std::string_view last_segment(std::string_view part_name) {
    const auto slash = part_name.rfind('/');
    // Example: "ppt/slides/slide3.xml" gives "slide3.xml"; a name without '/' comes back whole.
    return slash == std::string_view::npos ? part_name : part_name.substr(slash + 1);
}

}  // namespace deckforge
