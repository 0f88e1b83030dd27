#include "tools/editors/kdenlive_description.h"

#include "tools/editors/editor_extras.h"
#include "tools/editors/xml_text.h"

namespace qveditors {

std::string KdenliveEffectXml(const EditorModel& model) {
    std::string x;
    x += "<?xml version=\"1.0\"?>\n";
    x += "<!DOCTYPE kpartgui>\n";
    x += "<!-- Made by qv-editor-descriptions from the filter's own controls: do not edit. -->\n";
    // The id equal to the tag replaces the entry Kdenlive would make from the filter itself.
    const EditorFilter& f = *model.filter;
    x += "<effect LC_NUMERIC=\"C\" tag=\"" + XmlEscaped(f.service) + "\" id=\"" + XmlEscaped(f.service) + "\">\n";
    x += "    <name>" + XmlEscaped(f.filterName) + "</name>\n";
    x += "    <description>" + XmlEscaped(f.description) + "</description>\n";
    x += "    <author>" + XmlEscaped(f.author) + "</author>\n";
    for (const EditorControl& c : model.controls) {
        const std::string name = std::to_string(c.index);
        if (c.option) {
            std::string list, display;
            for (size_t e = 0; e < c.elements.size(); ++e) {
                list += (e ? ";" : "") + c.elements[e];
                display += (e ? "," : "") + c.elements[e];
            }
            x += "    <parameter type=\"list\" name=\"" + name + "\" default=\"" + XmlEscaped(c.elements[c.defaultElement]) +
                 "\" paramlist=\"" + XmlEscaped(list) + "\">\n";
            x += "        <paramlistdisplay>" + XmlEscaped(display) + "</paramlistdisplay>\n";
        } else {
            // Kdenlive shows the MLT value times `factor` plus `offset`; `default` is the MLT value.
            x += "    <parameter type=\"animated\" name=\"" + name + "\" default=\"" + c.defaultValue + "\" min=\"" +
                 NumberText(c.min) + "\" max=\"" + NumberText(c.max) + "\" factor=\"" + NumberText(c.max - c.min) +
                 (c.min != 0 ? "\" offset=\"" + NumberText(c.min) : std::string()) +
                 "\" decimals=\"" + std::to_string(c.decimals) + "\"" +
                 (c.unit.empty() ? "" : " suffix=\"" + XmlEscaped(" " + c.unit) + "\"") + ">\n";
        }
        x += "        <name>" + XmlEscaped(c.name) + "</name>\n";
        x += "        <comment>" + XmlEscaped(Wrapped(c.explanation, kTipColumns)) + "</comment>\n";
        x += "    </parameter>\n";
    }
    x += "</effect>\n";
    return x;
}

}  // namespace qveditors
