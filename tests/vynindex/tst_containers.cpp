// Hash table, number sets and string lists.
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include "hashtable.h"
#include "numset.h"
#include "stringlist.h"

namespace {

// Packs an integer into a pointer, the form that keys and values take in the hash table.
void *key(qintptr n)
{
    return reinterpret_cast<void *>(n);
}

// Allocates a buffer of length + 1 slots. vyn__num_set_to_list returns how many it wrote, and mid
// keeps just those.
QList<quint32> members(const num_set_t *s)
{
    QVector<quint32> out(int(vyn__num_set_length(s)) + 1);
    size_t n = vyn__num_set_to_list(s, out.data(), size_t(out.size()));
    return out.mid(0, int(n)).toList();
}

// Makes a new set whose size is 2^p (numSetBounds checks vyn__num_set_size against 1 << p); insert
// results are ignored.
num_set_t *numSet(uint32_t p, const QList<quint32> &values)
{
    num_set_t *s = vyn__make_num_set(p);
    for (quint32 v : values)
        vyn__num_set_insert(s, v);
    return s;
}

// Values handed to recordFree, in call order; tests clear it before relying on it.
QStringList freed;

void recordFree(void *p)
{
    freed << QString::number(reinterpret_cast<qintptr>(p));
}

} // namespace

class TestContainers : public QObject
{
    Q_OBJECT

private slots:
    void hashFunctions();
    void hashGrowsOnSixtySixthInsert();
    void hashReplaceAndRemove();
    void hashIterationOrder();
    void numSetBounds_data();
    void numSetBounds();
    void numSetOperations();
    void numSetFoldAndList();
    void stringList();
};

void TestContainers::hashFunctions()
{
    QCOMPARE(vyn__int_hash(key(0)), 0u);
    QCOMPARE(vyn__int_hash(key(1)), 0x514E28B7u);
    QCOMPARE(vyn__int_hash(key(42)), 0x087FCD5Cu);
    QCOMPARE(vyn__identity_hash(key(4711)), 4711u);
    QVERIFY(vyn__int_equal(key(5), key(5)));
    QVERIFY(!vyn__int_equal(key(5), key(6)));
    QCOMPARE(vyn__hash_table_primes[0], 193u);
    QCOMPARE(vyn__hash_table_primes[HASH_TABLE_PRIME_COUNT - 1], 1610612741u);
}

void TestContainers::hashGrowsOnSixtySixthInsert()
{
    hash_table_t *t = vyn__hash_table_new(vyn__int_hash, vyn__int_equal);
    QCOMPARE(t->bucket_count, 193u);
    for (int n = 1; n <= 65; ++n)
        QCOMPARE(vyn__hash_table_insert(t, key(n), key(n * 10)), 1);
    // 64 entries found by the 65th insert: 64 * 3 / 193 = 0.
    QCOMPARE(t->bucket_count, 193u);
    // 65 entries found by this one: 65 * 3 / 193 = 1.
    QCOMPARE(vyn__hash_table_insert(t, key(66), key(660)), 1);
    // After growing, the table sits on the second prime (index 1), and the lookups below show all
    // 66 entries survived the move.
    QCOMPARE(t->bucket_count, 389u);
    QCOMPARE(t->prime_index, 1u);
    QCOMPARE(vyn__hash_table_num_entries(t), 66u);
    for (int n = 1; n <= 66; ++n)
        QCOMPARE(vyn__hash_table_lookup(t, key(n)), key(n * 10));
    // Growth repeats as entries keep crossing the load rule; by 1000 entries the table has reached
    // 3079 buckets.
    for (int n = 67; n <= 1000; ++n)
        vyn__hash_table_insert(t, key(n), key(n));
    QCOMPARE(t->bucket_count, 3079u);
    QCOMPARE(vyn__hash_table_lookup(t, key(999)), key(999));
    vyn__hash_table_free(t);
}

void TestContainers::hashReplaceAndRemove()
{
    // Keys get no free function (nullptr) and values go to recordFree, so freed logs only values.
    hash_table_t *t = vyn__hash_table_new(vyn__identity_hash, vyn__int_equal);
    vyn__hash_table_register_free_functions(t, nullptr, recordFree);
    freed.clear();
    vyn__hash_table_insert(t, key(7), key(70));
    // Replacing key 7's value frees the old value 70 and still keeps one entry.
    vyn__hash_table_insert(t, key(7), key(71));
    QCOMPARE(freed, QStringList{"70"});
    QCOMPARE(vyn__hash_table_lookup(t, key(7)), key(71));
    QCOMPARE(vyn__hash_table_num_entries(t), 1u);
    vyn__hash_table_insert(t, key(7), key(71)); // same value again: nothing to release
    QCOMPARE(freed, QStringList{"70"});

    QCOMPARE(vyn__hash_table_lookup(t, key(8)), nullptr);
    // Key 0 is stored and counted even though its lookup looks absent; it is the one entry left
    // after key 7 is removed.
    vyn__hash_table_insert(t, key(0), key(0));
    QCOMPARE(vyn__hash_table_lookup(t, key(0)), nullptr); // a stored 0 looks absent
    QCOMPARE(vyn__hash_table_remove(t, key(8)), 0);
    QCOMPARE(vyn__hash_table_remove(t, key(7)), 1);
    QCOMPARE(freed, (QStringList{"70", "71"}));
    QCOMPARE(vyn__hash_table_lookup(t, key(7)), nullptr);
    QCOMPARE(vyn__hash_table_num_entries(t), 1u);
    // Freeing the table releases the remaining values 0 and 90, bringing freed to four; only the
    // presence of 90 is checked, not the order.
    vyn__hash_table_insert(t, key(9), key(90));
    vyn__hash_table_free(t);
    QCOMPARE(freed.size(), 4);
    QVERIFY(freed.contains("90"));
}

void TestContainers::hashIterationOrder()
{
    // With the identity hash, 1 and 194 share bucket 1; the later insert
    // leads its chain.
    hash_table_t *t = vyn__hash_table_new(vyn__identity_hash, vyn__int_equal);
    hash_table_iterator_t it;
    vyn__hash_table_iterate(t, &it);
    // An empty table iterates nothing, and next gives null.
    QVERIFY(!vyn__hash_table_iter_has_more(&it));
    QCOMPARE(vyn__hash_table_iter_next(&it), nullptr);
    for (qintptr n : {1, 192, 194, 193})
        vyn__hash_table_insert(t, key(n), key(n));
    QList<qintptr> order;
    vyn__hash_table_iterate(t, &it);
    while (vyn__hash_table_iter_has_more(&it))
        order << reinterpret_cast<qintptr>(vyn__hash_table_iter_next(&it));
    // Buckets are walked in ascending order. 193 % 193 = 0 puts 193 first, then bucket 1 holds 194
    // ahead of 1, then 192 sits in bucket 192.
    QCOMPARE(order, (QList<qintptr>{193, 194, 1, 192}));
    // Past the end, next keeps returning null.
    QCOMPARE(vyn__hash_table_iter_next(&it), nullptr);
    vyn__hash_table_free(t);
}

// Rows probe both ends of a 2^18 set (0 and 262143, plus 262144, one past). They also try a value
// that would become 5 if cut to 32 bits, -1 seen as all bits set, 32, and a set of four numbers
// made with power 2.
void TestContainers::numSetBounds_data()
{
    QTest::addColumn<uint>("power");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<bool>("fits");
    QTest::newRow("zero") << 18u << quint64(0) << true;
    QTest::newRow("largest of 2^18") << 18u << quint64(262143) << true;
    QTest::newRow("size of 2^18") << 18u << quint64(262144) << false;
    QTest::newRow("beyond 32 bits") << 18u << (quint64(1) << 32) + 5 << false;
    QTest::newRow("negative as unsigned") << 18u << quint64(qint64(-1)) << false;
    QTest::newRow("word boundary") << 18u << quint64(32) << true;
    QTest::newRow("tiny set, last") << 2u << quint64(3) << true;
    QTest::newRow("tiny set, size") << 2u << quint64(4) << false;
}

// The set starts as {1}, and inserting n must succeed only when it fits. Length stays 1 for a
// refused n or for n == 1 (a duplicate), else it becomes 2; e.g. power 18 and n 262144 give insert
// 0, contains 0, length 1. Removing n leaves 1 present unless n was 1.
void TestContainers::numSetBounds()
{
    QFETCH(uint, power);
    QFETCH(quint64, n);
    QFETCH(bool, fits);
    num_set_t *s = numSet(power, {1});
    QCOMPARE(vyn__num_set_size(s), 1u << power);
    QCOMPARE(vyn__num_set_insert(s, n), fits ? 1 : 0);
    QCOMPARE(vyn__num_set_contains(s, n), fits ? 1 : 0);
    QCOMPARE(vyn__num_set_length(s), n == 1 || !fits ? 1u : 2u);
    vyn__num_set_remove(s, n);
    QVERIFY(!vyn__num_set_contains(s, n));
    QCOMPARE(vyn__num_set_contains(s, 1), n == 1 ? 0 : 1);
    vyn__num_set_free(s);
}

void TestContainers::numSetOperations()
{
    num_set_t *a = numSet(18, {0, 5, 31, 32, 100, 262143});
    num_set_t *b = numSet(18, {5, 32, 77, 262143});
    num_set_t *saved = vyn__make_num_set(18);
    vyn__num_set_union(saved, a);
    // Intersection works in place on its first argument and returns it. That is why a was first
    // copied into saved, by a union into an empty set.
    QCOMPARE(vyn__num_set_intersection(a, b), a);
    QCOMPARE(members(a), (QList<quint32>{5, 32, 262143}));
    // Union likewise fills its first argument and returns it.
    QCOMPARE(members(vyn__num_set_union(a, b)), (QList<quint32>{5, 32, 77, 262143}));
    // 0, 31 and 100 are in the saved copy of a but not in b.
    QCOMPARE(members(vyn__num_set_difference(saved, b)), (QList<quint32>{0, 31, 100}));
    vyn__num_set_clear(a);
    QCOMPARE(vyn__num_set_length(a), 0u);
    QCOMPARE(members(a), QList<quint32>{});
    vyn__num_set_free(a);
    vyn__num_set_free(b);
    vyn__num_set_free(saved);
}

void TestContainers::numSetFoldAndList()
{
    num_set_t *s = numSet(18, {262143, 3, 64, 65, 1000});
    auto append = [](uint32_t n, void *acc) -> void * {
        static_cast<QList<quint32> *>(acc)->append(n);
        return acc;
    };
    QList<quint32> folded;
    // fold hands each member to append in ascending order, not insertion order, and returns the
    // last accumulator.
    QCOMPARE(vyn__num_set_fold(s, &folded, append), static_cast<void *>(&folded));
    QCOMPARE(folded, (QList<quint32>{3, 64, 65, 1000, 262143}));
    quint32 out[3] = {0, 0, 0};
    // With room for 2, only the two smallest are written, out[2] stays 0, and the set keeps all 5
    // members.
    QCOMPARE(vyn__num_set_to_list(s, out, 2), size_t(2));
    QCOMPARE(out[0], 3u);
    QCOMPARE(out[1], 64u);
    QCOMPARE(out[2], 0u);
    QCOMPARE(vyn__num_set_length(s), 5u);
    vyn__num_set_free(s);
}

// A null list counts as empty and still converts to an array holding just the terminating null,
// which the caller frees.
void TestContainers::stringList()
{
    QCOMPARE(vyn__string_list_length(nullptr), size_t(0));
    char **empty = vyn__string_list_to_array(nullptr);
    QCOMPARE(empty[0], nullptr);
    free(empty);

    string_list_t *list = nullptr;
    // Append places each item at the front, so reading the array gives THREE, TWO, ONE.
    for (const char *text : {"ONE", "TWO", "THREE"})
        list = vyn__string_list_append(list, strdup(text));
    QCOMPARE(vyn__string_list_length(list), size_t(3));
    char **array = vyn__string_list_to_array(list);
    QStringList texts;
    for (char **p = array; *p; ++p)
        texts << QString::fromUtf8(*p);
    QCOMPARE(texts, (QStringList{"THREE", "TWO", "ONE"}));
    // free() releases only the pointer array; the strdup copies were handed to the list.
    free(array);
    vyn__string_list_free(list, 1);
}

QTEST_APPLESS_MAIN(TestContainers)
#include "tst_containers.moc"
