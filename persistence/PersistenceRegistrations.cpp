// Start-up registrations of persistence: the resource archive's and the XML file types, and the XML parser and writer, the memory
// stream and the settings store that the host offers to components.
#include "persistence/archive/FResourceArchive.h"
#include "persistence/settings/FComponentDefaultPool.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlComponentParser.h"
#include "persistence/xml/FXmlParser.h"
#include "persistence/xml/FXmlParserInterface.h"
#include "persistence/xml/FXmlWriter.h"
#include "persistence/xml/FXmlWriterInterface.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/startup/FFrameworkStartup.h"
#include "platform/startup/FPreInitializer.h"

namespace persistenceregistrations_detail {

// The resource archive's file type, its content detector and its file-system handler.
FPreInitializer resourceArchivePreInitializer(&FResourceArchive::registerType, "FResourceArchive", 0);

bool preInitializeXmlParser()
{
    FXmlParser::registerFileType();
    return true;
}

FPreInitializer xmlParserPreInitializer(&preInitializeXmlParser, "FXmlParser", 0);

FInterface* memoryStreamGetter() { return FMemoryStream::createHostInstance(); }

const FHostClassRegistrar xmlParserRegistrar([] {
    registerHostClass(FXmlParserInterface::iid.bytes(), &FXmlComponentParser::createHostInstance);
});
const FHostClassRegistrar xmlParserOlderRegistrar([] {
    registerHostClass(FXmlParserInterface::iid2.bytes(), &FXmlComponentParser::createHostInstance);
});
const FHostClassRegistrar xmlWriterRegistrar([] {
    registerHostClass(FXmlWriterInterface::iid.bytes(), &FXmlWriter::createHostInstance);
});
const FHostClassRegistrar memoryStreamRegistrar([] {
    registerHostClass(FMemoryStreamInterface::iid.bytes(), &memoryStreamGetter);
});
const FHostClassRegistrar settingsRegistrar([] {
    registerHostClass(FDefaultsInterface::iid.bytes(), &FComponentDefaultPool::getProcessPoolInterface);
    registerHostClass(FDefaultsInterface::iid2.bytes(), &FComponentDefaultPool::getProcessPoolInterface);
    registerHostClass(FDefaultsFileInterface::iid.bytes(), &FComponentDefaultPool::createHostInstance);
});

} // namespace persistenceregistrations_detail

bool persistenceRegistrationsLinked() { return true; }
