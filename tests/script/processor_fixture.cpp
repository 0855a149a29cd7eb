/*
 * Runs test code on a processor built around a plain class and one object of it, with the data
 * stack read and written as bottom-first vectors. Build and Release are a pair: OpenArchive
 * releases the current processor before building one on an archive of generated class libraries.
 * Code words are copied into script memory blocks, which are freed only in the destructor.
 * CreatingClass assembles a class library whose method 0 creates an instance and whose method 1
 * runs a given body.
 */
#include "tests/script/processor_fixture.h"

#include <cstring>

#include "foundation/code_pages.h"
#include "foundation/exceptions.h"

__attribute__((no_sanitize("address"))) void PokeWord(uint32_t address, uint32_t value) {
    std::memcpy(FromScript<uint8_t>(address), &value, 4);
    NoteScriptWrite(address, 4);
}

uint32_t PeekWord(uint32_t address) {
    return PeekScriptWord(address);
}

ProcessorTest::ProcessorTest() {
    Build(nullptr, 64);
}

ProcessorTest::~ProcessorTest() {
    Release();
    for (void* block : blocks_) ScriptFree(block);
}

void ProcessorTest::Build(FD::File* file, int32_t capacity) {
    processor.reset(new Processor(file, capacity, capacity, capacity, capacity));
    // Each message box the processor would show is recorded as a caption and text pair, so tests
    // can check printed output.
    processor->SetMessageBoxHook([this](const String& caption, const String& text) {
        messages.emplace_back(caption.Text(), text.Text());
    });
    plainClass.reset(new ZEMAClass(processor.get()));
    // Writes 4 into the class header before the object is made, so the object is created with the
    // four instance fields the fixture promises.
    StoreU32(plainClass->Header() + 10, 4);
    object.reset(new ScriptObject(plainClass.get()));
}

void ProcessorTest::Release() {
    // The processor first: objects it holds may be of the plain class.
    processor.reset();
    // The object goes before its class, since it was made from it.
    object.reset();
    plainClass.reset();
}

void ProcessorTest::OpenArchive(const std::vector<ClassLibraryBuilder>& libraries, int32_t capacity) {
    Release();
    std::vector<FdEntry> entries;
    for (const ClassLibraryBuilder& b : libraries) entries.push_back(FdEntry{*b.name + ".glc", b.Build()});
    archive = std::make_unique<TestArchive>(entries);
    Build(archive->File(), capacity);
}

uint32_t ProcessorTest::Place(const std::vector<uint32_t>& words) {
    // One spare word is allocated past the copied words.
    void* block = ScriptAlloc(words.size() * 4 + 4);
    blocks_.push_back(block);
    std::memcpy(block, words.data(), words.size() * 4);
    return ToScript(block);
}

void ProcessorTest::RunCode(const std::vector<uint32_t>& words) {
    RunOn(plainClass.get(), object.get(), words);
}

void ProcessorTest::RunOn(ZEMAClass* cls, ScriptObject* receiver, const std::vector<uint32_t>& words) {
    const uint32_t code = Place(words);
    // The class must be on the class stack before Run, because the code runs as a method body of
    // that class.
    processor->ClassStack().Push(cls->Address());
    processor->Run(receiver, code);
}

void ProcessorTest::Check(const OpCase& c) {
    SCOPED_TRACE(c.name);
    // On a name mismatch the operation's slot is printed, so a misplaced table row can be found.
    EXPECT_STREQ(Operation(c.op).name, c.name) << "slot " << ToSlot(c.op);
    SetData(c.before);
    std::vector<uint32_t> words{OpWord(c.op)};
    words.insert(words.end(), c.inlineWords.begin(), c.inlineWords.end());
    words.push_back(kReturnWord);
    // ErrorMessage yields "no error" when the run throws nothing.
    const std::string error = ErrorMessage([&] { RunCode(words); });
    EXPECT_EQ(error, "no error");
    EXPECT_EQ(Data(), c.after);
}

void ProcessorTest::CheckAll(const std::vector<OpCase>& cases) {
    for (const OpCase& c : cases) Check(c);
}

std::vector<uint32_t> ProcessorTest::Data() {
    DStack<uint32_t>& data = processor->DataStack();
    std::vector<uint32_t> values;
    // Reads from Peek(Depth-1) down to Peek(0), so the result is bottom first, in the order
    // SetData pushes: SetData({0, 1}) reads back as {0, 1}.
    for (uint32_t d = data.Depth(); d > 0; --d) values.push_back(data.Peek(d - 1));
    return values;
}

void ProcessorTest::SetData(const std::vector<uint32_t>& values) {
    DStack<uint32_t>& data = processor->DataStack();
    // The stack is emptied first, so no value left by an earlier run stays below the new ones.
    data.Drop(data.Depth());
    for (uint32_t v : values) data.Push(v);
}

void ProcessorTest::ClearStacks() {
    Processor& p = *processor;
    p.DataStack().Drop(p.DataStack().Depth());
    p.LocalsStack().Drop(p.LocalsStack().Depth());
    p.ReturnStack().Drop(p.ReturnStack().Depth());
    p.ObjectStack().Drop(p.ObjectStack().Depth());
    p.ClassStack().Drop(p.ClassStack().Depth());
    p.TraceStack().Drop(p.TraceStack().Depth());
}

ClassLibraryBuilder CreatingClass(const std::string& name, uint32_t fields,
                                  const std::function<void(ScriptAssembler&)>& body) {
    ScriptAssembler a;
    const uint32_t m0 = a.Method();
    a.Op(Op::CreateInstance);
    a.Return();
    const uint32_t m1 = a.Method();
    body(a);
    a.Return();
    auto b = ClassLibraryBuilder::Named(name, {"ObjectManager"});
    b.instanceFields = fields;
    b.methods = std::vector<uint32_t>{m0, m1};
    b.virtualMethods = std::vector<uint32_t>{0, 0};
    b.code = a.Finish();
    return b;
}
